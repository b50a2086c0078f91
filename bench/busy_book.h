// A book as a long-used one looks: every player named and timed on every
// level, so that each view has every field filled and coloured. The
// benchmarks and the terminal measurement draw and import into it.
#pragma once

#include <cstddef>
#include <filesystem>

#include "book/book.h"

namespace varnatek::bench {

// Players "Racer001" to "Racer100" (names without blanks, so the statistics
// file can name them) with times on all 90 levels spread across every rating
// class, and players 0 to 2 in the columns. The same book on every call.
Book MakeBusyBook();

// Writes a statistics file of about target_bytes: the 8-line preamble, then
// 54 level sections of time lines naming the busy book's players (and, one
// line in ten, a player the book does not have), each ended by a blank line.
void WriteStatisticsFile(const std::filesystem::path& file, std::size_t target_bytes);

}  // namespace varnatek::bench
