#include "views/recovery_screen.h"

#include <array>

#include "views/centred_notice.h"
#include "views/command_key.h"

namespace varnatek {

void DrawRecoveryScreen(Screen& screen, const std::string& last_changed, const std::string& changes) {
  const std::array<std::string, 6> lines = {
      "The last session on this book ended without saving.",
      "",
      "Last changed: " + last_changed,
      "It changed " + changes + ".",
      "",
      "R: take it up again   D: drop it   Esc: leave and keep it",
  };
  DrawCentredNotice(screen, lines);
}

RecoveryChoice AskRecovery(Console& console, const std::string& last_changed, const std::string& changes) {
  DrawRecoveryScreen(console.screen(), last_changed, changes);
  try {
    while (true) {
      const std::uint8_t key = ReadPlainKey(console);
      if (key == 'r' || key == 'R') return RecoveryChoice::kTakeUp;
      if (key == 'd' || key == 'D') return RecoveryChoice::kDrop;
      if (key == kEsc) return RecoveryChoice::kLeave;
    }
  } catch (const SaveAndExit&) {
    return RecoveryChoice::kLeave;
  }
}

}  // namespace varnatek
