// The command loop: draw the current view, wait for one key, act on it,
// until Esc.
#pragma once

#include <filesystem>

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// Runs until Esc, in the view or on the help screen. dir is the book
// directory (where varnatek.dat, the level lists and save/ live; the
// statistics file is dir/../stats.txt). Throws ProgramInterrupted and
// SaveAndExit from its key waits and those of the modal screens.
void RunCommandLoop(Book& book, Session& session, Console& console, const std::filesystem::path& dir);

}  // namespace varnatek
