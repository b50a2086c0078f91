// The recovery screen drawn as centred lines, and what R, D, Esc and any
// other key do on it.
#include "views/recovery_screen.h"

#include "terminal/centred_notice.h"

namespace varnatek {

void DrawRecoveryScreen(Screen& screen, const RecoveryScreen& recovery) {
  DrawCentredNotice(screen, recovery.lines);
}

std::optional<RecoveryChoice> RecoveryKey(const RecoveryScreen& recovery, Key key) {
  if (!recovery.offers_session) {
    if (!key.extended && key.code == kEsc) return RecoveryChoice::kLeave;
    return RecoveryChoice::kDrop;
  }
  // Turned away before the codes are compared, since an extended key can share a letter's code.
  if (key.extended) return std::nullopt;
  if (key.code == 'r' || key.code == 'R') return RecoveryChoice::kTakeUp;
  if (key.code == 'd' || key.code == 'D') return RecoveryChoice::kDrop;
  if (key.code == kEsc) return RecoveryChoice::kLeave;
  return std::nullopt;
}

}  // namespace varnatek
