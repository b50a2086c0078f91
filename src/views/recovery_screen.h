// The screen at start when the last session on the book ended without Esc
// and left a journal that differs from the store file.
#pragma once

#include <string>

#include "terminal/console.h"

namespace varnatek {

enum class RecoveryChoice {
  kTakeUp,  // R: the session goes on from the journal
  kDrop,    // D: the journal is removed, the store file's book is used
  kLeave,   // Esc: the program ends, the journal stays for later
};

// Draws the screen: when the session was last changed (a text such as
// "2026-12-24 13:05") and what it changed, in words.
void DrawRecoveryScreen(Screen& screen, const std::string& last_changed, const std::string& changes);

// Shows the screen and waits for R, D or Esc (in either case; other keys are
// passed by). Ctrl-C and signals end the program from the key wait as
// anywhere; Esc on a terminal too small for the screen leaves, as Esc.
RecoveryChoice AskRecovery(Console& console, const std::string& last_changed, const std::string& changes);

}  // namespace varnatek
