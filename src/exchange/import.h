// The import as I in either view does it (and the import for scripts): the
// statistics merged into the book, then the record rows, then the order of
// the players.
#pragma once

#include <filesystem>
#include <functional>

#include "book/book.h"

namespace varnatek {

// All three steps every time: the record rows and the order also when the
// statistics file cannot be read. dir is the book directory; the statistics
// file is dir/../stats.txt. poll is called while the statistics are read (see
// ImportStatistics). False when the statistics file could not be read.
bool ImportAndOrder(Book& book, const std::filesystem::path& dir, const std::function<void()>& poll = {});

}  // namespace varnatek
