// The screen at start when the last session on the book ended without Esc
// and left a journal that differs from the store file.
#pragma once

#include <optional>
#include <string>

#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

enum class RecoveryChoice {
  kTakeUp,  // R: the session goes on from the journal
  kDrop,    // D: the journal is removed, the store file's book is used
  kLeave,   // Esc: the program ends, the journal stays for later
};

struct RecoveryScreen {
  std::string last_changed;  // when the session was last changed: "2026-12-24 13:05"
  std::string changes;       // what it changed, in words
};

// Clears the screen and draws the question.
void DrawRecoveryScreen(Screen& screen, const RecoveryScreen& recovery);

// R, D or Esc, in either case; other keys are passed by.
std::optional<RecoveryChoice> RecoveryKey(Key key);

}  // namespace varnatek
