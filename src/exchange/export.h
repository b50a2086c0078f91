// The book for spreadsheets and other programs: every player's times and
// sums, or a level's or the totals' ranking as the multiplayer view shows it,
// as CSV (RFC 4180: CRLF, a header row, UTF-8) or as one JSON document with
// its keys in a fixed order, so that one book always gives the same bytes.
// Levels, times and names are in the one form for scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"

namespace varnatek {

enum class ExportFormat { kCsv, kJson };

// One row per player who has a name or a time on a level, in row order: the
// row number (1 to 100), the name, the 90 levels' times in hundredths (none
// empty in CSV, null in JSON), and the internal, OLP and total sums as the
// player view's total rows make them (ten minutes for each missing time).
std::string ExportPlayers(const Book& book, ExportFormat format, std::string_view version);

// One place of a ranking: no rank for the record rows; the difference to the
// leader as the multiplayer view writes it, none for the leader.
struct RankedPlayer {
  std::optional<int> rank;
  int row = 0;
  std::uint32_t time = 0;
  std::optional<std::string> difference;
};

// The ranking of every player with a time in slot (0 to 91) in the
// multiplayer view's order, as if the preset showed everyone; on a total the
// total slots are brought up to date first, on a copy.
std::vector<RankedPlayer> RankAllPlayers(const Book& book, int slot);

// The ranking of one level (a slot 0 to 89): rank, name, time, difference.
std::string ExportLevelRanking(const Book& book, int level, ExportFormat format, std::string_view version);

// The internal and the OLP total rankings: in CSV one table whose first
// column says which, in JSON an object with the two arrays.
std::string ExportTotalRankings(const Book& book, ExportFormat format, std::string_view version);

}  // namespace varnatek
