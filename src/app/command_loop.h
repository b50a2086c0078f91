// The command loop: draw the current view, wait for one key, act on it,
// until Esc.
#pragma once

#include <filesystem>

#include "book/book.h"
#include "files/file_io.h"
#include "terminal/console.h"

namespace varnatek {

// Told what the session does, for keeping the book safe while it runs.
class SessionObserver {
 public:
  virtual ~SessionObserver() = default;
  // After every command, with the book as it stands.
  virtual void AfterCommand(const Book& book) = 0;
  // A file a command wrote (S, X) could not be written; the bell has rung.
  virtual void WriteFailed(const WriteError& error) = 0;
};

// Runs until Esc, in the view or on the help screen. dir is the book
// directory (where varnatek.dat, the level lists and save/ live; the
// statistics file is dir/../stats.txt). Throws ProgramInterrupted and
// SaveAndExit from its key waits and those of the modal screens.
// A write of a command that fails rings the console's bell.
void RunCommandLoop(Book& book, Session& session, Console& console, const std::filesystem::path& dir,
                    SessionObserver* observer = nullptr);

}  // namespace varnatek
