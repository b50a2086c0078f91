// The seam between the program and a terminal: a screen to draw into and a
// keyboard read one key at a time, in the codes of the PC keyboard.
#pragma once

#include <cstdint>

#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

// Thrown from a key wait when the program must end at once without saving:
// Ctrl-C, a signal from outside, or the end of input. main catches it.
struct ProgramInterrupted {
  int exit_status;
};

// Thrown from a key wait when the program must end as if Esc had been pressed
// in the view, with the book written: Esc while the terminal is too small to
// show the screen, where the key cannot reach the command it would end.
struct SaveAndExit {};

class Console {
 public:
  virtual ~Console() = default;
  virtual Screen& screen() = 0;
  // Shows the screen, then waits for one key: a plain key's nonzero code, or
  // 0 and, on the next call, the extended key's scan code.
  virtual std::uint8_t ReadKey() = 0;
  // Tells the user at once that something failed (a write): the terminal's
  // visible bell where it has one, else its bell, with no cell changed.
  virtual void Bell() = 0;
  // For long work between key waits: takes what the terminal has sent without
  // waiting, and throws ProgramInterrupted at once for Ctrl-C, a signal that
  // ends the program or the end of input, as a key wait would. Other keys
  // stay for the next key wait.
  virtual void PollInterrupt() {}
};

}  // namespace varnatek
