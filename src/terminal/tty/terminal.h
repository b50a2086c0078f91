// The real console: the Screen shown on a Unix terminal through ncursesw, and
// the terminal's keys turned into the codes of the PC keyboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/result.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace varnatek {

// The console on the terminal of standard input and output. Keys are read
// raw: Ctrl-C is a key (it ends the program), and every signal from outside
// whose default ends a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGPIPE, SIGALRM, ...) and the end of input end it too, each as its own
// cause, with the terminal restored. Ctrl-Z, like SIGTSTP, stops the program
// with the terminal given back until the shell resumes it. A terminal of
// fewer than 50 rows shows a window onto the screen; one smaller than the
// smallest window (80x24) shows a notice instead until it is enlarged.
class Terminal : public Console {
 public:
  // Sets up the terminal, or why not: one line that says why it cannot
  // serve (unknown or unsuitable terminal type).
  static Result<std::unique_ptr<Terminal>, std::string> Open();
  ~Terminal() override;

  Screen& screen() override;
  void Present() override;
  Key ReadKey() override;
  void Bell() override;
  bool ScrollWindow(WindowMove move) override;
  void PollInterrupt() override;

  // Gives the terminal back as it was: modes, cursor, normal screen. After
  // Leave the last screen stays in view; after Restore it is gone.
  void Leave();
  void Restore();

  struct Impl;

 private:
  explicit Terminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnatek
