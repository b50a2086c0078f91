// The command loop (first cut: Esc only).
#include "app/command_loop.h"

namespace varnatek {

void RunCommandLoop(Book& /*book*/, Session& session, Console& console, const std::filesystem::path& /*dir*/) {
  while (session.LastKey != kEsc) {
    session.LastKeyExtended = 0;
    session.LastKey = console.ReadKey();
    if (session.LastKey == kExtended) {
      session.LastKey = console.ReadKey();
      session.LastKeyExtended = 1;
    }
  }
}

}  // namespace varnatek
