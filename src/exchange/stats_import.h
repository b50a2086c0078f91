// The import of the game's statistics file "../stats.txt": the times of its 54
// level sections merged into the internal levels of every player whose name
// stands in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"

namespace varnatek {

inline constexpr char kStatisticsFileName[] = "stats.txt";
inline constexpr int kStatisticsPreambleLines = 8;

// One time line of a level section: the time and the player's name.
struct TimeLine {
  std::uint32_t time = 0;
  std::string_view name;  // a view into the line
};

// A header opens a level section: its first word begins with "Level".
bool IsLevelHeader(std::string_view line);

// Parses a time line: any white space, two characters each of minutes, seconds
// and hundredths with ':' between them, any white space, then the name, a run
// of non-white-space characters. Anything after the name is ignored. nullopt
// when the line is not a time line, which ends a section.
std::optional<TimeLine> ParseTimeLine(std::string_view line);

// What reading a statistics file came to.
struct StatisticsRead {
  bool opened = false;
  bool missing = false;  // nothing has the file's name
  std::string why_not;   // why it cannot be read, when not opened
  // A line end (LF, or CR LF) in the preamble: without one, the file's
  // lines end otherwise (CR alone, say), and what the 79-character reads
  // find in it are pieces of lines, not the game's lines.
  bool has_line_ends = false;
  int sections = 0;  // the level sections whose header was found
};

// The statistics file of the book in dir: dir/../stats.txt.
std::filesystem::path StatisticsFile(const std::filesystem::path& dir);

// Reads a statistics file (the book's own is StatisticsFile(dir); varnatek
// import may name another) and merges its times into slots 0 to 53 of every
// row whose name equals a time line's name, keeping the better time. The end
// of the file ends the import; what was merged up to there stays. Where the
// file cannot be opened (read.opened false) nothing changes. poll, when
// given, is called at least once every 64 KB read; what it throws ends the
// import where it is.
StatisticsRead ImportStatistics(Book& book, const std::filesystem::path& file,
                                const std::function<void()>& poll = {});

}  // namespace varnatek
