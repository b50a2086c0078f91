// A book as a long-used one looks: every player named and timed on every
// level, so that each view has every field filled and coloured. The
// benchmarks and the terminal measurement draw and import into it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Writes into dir a default book and a history of count entries, a season of
// a hundred players from 2026-01-01 on (about 65 bytes an entry): every
// entry a better time on some level, now and then a rename, a typed time or
// an emptied player. The line that says why it could not be written, if so.
std::optional<std::string> WriteLongHistory(long count, const std::filesystem::path& dir);

// One run of a program (args[0], looked up on PATH) with its output into out,
// to its end: its wall time and peak resident memory. Exits the benchmark
// where it cannot be started or ends with a status above most_status (grep
// ends with 1 where nothing matched). quiet: its error stream into
// /dev/null.
struct ProcessRun {
  double seconds = 0;
  long peak_kb = 0;
};
struct RunOptions {
  int most_status = 0;
  bool quiet = false;
};
ProcessRun RunProcess(const std::vector<std::string>& args, const std::filesystem::path& out,
                      RunOptions options = {});

}  // namespace varnatek::bench
