#include "views/recovery_screen.h"

#include <array>

#include "terminal/centred_notice.h"

namespace varnatek {

void DrawRecoveryScreen(Screen& screen, const RecoveryScreen& recovery) {
  const std::array<std::string, 6> lines = {
      "The last session on this book ended without saving.",
      "",
      "Last changed: " + recovery.last_changed,
      "It changed " + recovery.changes + ".",
      "",
      "R: take it up again   D: drop it   Esc: leave and keep it",
  };
  DrawCentredNotice(screen, lines);
}

std::optional<RecoveryChoice> RecoveryKey(Key key) {
  if (key.extended) return std::nullopt;
  if (key.code == 'r' || key.code == 'R') return RecoveryChoice::kTakeUp;
  if (key.code == 'd' || key.code == 'D') return RecoveryChoice::kDrop;
  if (key.code == kEsc) return RecoveryChoice::kLeave;
  return std::nullopt;
}

}  // namespace varnatek
