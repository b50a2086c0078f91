// The screen at start when the last session on the book ended without Esc
// and left a journal that differs from the store file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

enum class RecoveryChoice {
  kTakeUp,  // R: the session goes on from the journal
  kDrop,    // D: the journal is removed, the store file's book is used
  kLeave,   // Esc: the program ends, the journal stays for later
};

// What the screen says, line by line, and whether it offers a session to
// take up (it does not for a damaged journal, which has been put aside).
struct RecoveryScreen {
  std::vector<std::string> lines;
  bool offers_session = true;
};

// Clears the screen and draws the lines centred.
void DrawRecoveryScreen(Screen& screen, const RecoveryScreen& recovery);

// With a session offered: R, D or Esc, in either case; other keys are passed
// by. Without one: Esc leaves, any other keystroke goes on with the book as
// saved (as D does).
std::optional<RecoveryChoice> RecoveryKey(const RecoveryScreen& recovery, Key key);

}  // namespace varnatek
