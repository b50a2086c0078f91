// The seam between the program and a terminal: a screen to draw into, the
// frame presented as a step of its own, and a keyboard read one key at a
// time, in the codes of the PC keyboard.
#pragma once

#include <cstdint>

#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

// Why the program ends before its work is done. Ctrl-C is the user's way to
// leave without saving; a signal from outside and the end of input are not
// the user's choice, and the session they end is kept.
enum class EndCause : std::uint8_t { kCtrlCKey, kSignal, kEndOfInput };

// Thrown from a key wait (and from PollInterrupt) when the program must end
// at once: the Ctrl-C key, a signal that ends the program, or the end of
// input. It unwinds to the session on the book, which keeps or drops the
// journal by its cause, and main takes the exit status from it.
struct ProgramInterrupted {
  EndCause cause;
  int signal_number = 0;  // for kSignal

  // 130 for the Ctrl-C key (as a shell reports SIGINT), 128 + N for signal N,
  // 129 (a hangup) for the end of input.
  int exit_status() const;
};

// What moves the window onto the screen of a smaller terminal by hand: a line,
// a page, or to an end.
enum class WindowMove { kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom };

class Console {
 public:
  virtual ~Console() = default;
  virtual Screen& screen() = 0;
  // Shows the screen as it stands: only what changed since the last frame
  // goes to the terminal.
  virtual void Present() = 0;
  // Waits for one keystroke. Throws ProgramInterrupted.
  virtual Key ReadKey() = 0;
  // Tells the user at once that something failed (a write, a character that
  // cannot be stored), with no cell changed.
  virtual void Bell() = 0;
  // Moves the window onto the screen that a terminal of fewer rows shows, for
  // a scroll key the open screen leaves free; the next Present shows it.
  // False where the whole screen is in view, so that the key goes to the
  // screen as any other.
  virtual bool ScrollWindow(WindowMove) { return false; }
  // For long work between key waits: takes what the terminal has sent without
  // waiting, and throws ProgramInterrupted at once for Ctrl-C, a signal that
  // ends the program or the end of input, as a key wait would. Other keys
  // stay for the next key wait.
  virtual void PollInterrupt() {}
};

}  // namespace varnatek
