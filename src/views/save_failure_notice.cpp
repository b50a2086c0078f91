// The notice of a save that failed at Esc: what failed, and the keys that
// try again or leave.
#include "views/save_failure_notice.h"

#include <array>

#include "terminal/centred_notice.h"

namespace varnatek {

void DrawSaveFailureNotice(Screen& screen, const WriteError& error) {
  const std::array<std::string, 4> lines = {
      "The book could not be saved.",
      error.file.filename().string() + ": " + error.reason,
      "",
      "Esc: try again   Ctrl-C: leave without saving",
  };
  DrawCentredNotice(screen, lines);
}

}  // namespace varnatek
