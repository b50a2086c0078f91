// The command loop: draw the current view, wait for one key, act on it,
// until Esc.
#pragma once

#include <filesystem>

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// Runs until LastKey is Esc. dir is the book directory (where varnatek.dat,
// the level lists and save/ live; the statistics file is dir/../stats.txt).
void RunCommandLoop(Book& book, Session& session, Console& console, const std::filesystem::path& dir);

}  // namespace varnatek
