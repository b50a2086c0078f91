// The exit status of an interrupted program, as a shell reports it.
#include "terminal/console.h"

#include <signal.h>

namespace varnatek {

int ProgramInterrupted::exit_status() const {
  switch (cause) {
    case EndCause::kCtrlCKey:
      return 128 + SIGINT;
    case EndCause::kSignal:
      return 128 + signal_number;
    case EndCause::kEndOfInput:
      break;
  }
  // Also covers a cause outside the enumerators.
  return 128 + SIGHUP;
}

}  // namespace varnatek
