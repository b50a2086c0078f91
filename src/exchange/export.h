// The book for spreadsheets and other programs: every player's times and
// sums, or a level's or the totals' ranking as the multiplayer view ranks it,
// as CSV (RFC 4180: CRLF, a header row, UTF-8) or as one JSON document with
// its keys in a fixed order, so that one book always gives the same bytes.
// Levels, times and names are in the one form for scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "book/book.h"

namespace varnatek {

enum class ExportFormat { kCsv, kJson };

// Which rows an export lists: by default the rows in use (RowInUse) and, in a
// ranking, the rows with a time there; or every row of the book.
enum class ExportRows { kInUse, kAll };

// The version of the export's JSON form, its first field; the program's
// version text follows it as "program".
inline constexpr int kExportFormatVersion = 1;

// Every row says whether it is one of the two record rows, which hold
// reference records the players' runs lower and take no rank: the CSV's last
// column "record" (1 or 0), the JSON's key "record" after the name (true or
// false).
//
// One row per player, in row order: the row number (1 to 100), the name, the
// 90 levels' times in hundredths (none empty in CSV, null in JSON), the
// internal, OLP and total sums as the player view's total rows make them (ten
// minutes for each missing time), and whether it is a record row.
std::string ExportPlayers(const Book& book, ExportFormat format, ExportRows rows, std::string_view program);

// The ranking of one level (a slot 0 to 89) of every player, in the
// multiplayer view's order: rank (none for the record rows), row number,
// name, time, the difference to the leader in hundredths (none for the
// leader), and whether it is a record row. With every row, the rows without a time there follow in row order,
// with no rank, time or difference.
std::string ExportLevelRanking(const Book& book, int level, ExportFormat format, ExportRows rows,
                               std::string_view program);

// The internal and the OLP total rankings, the totals computed from the
// levels: in CSV one table whose first column says which, in JSON an object
// with the two arrays.
std::string ExportTotalRankings(const Book& book, ExportFormat format, ExportRows rows,
                                std::string_view program);

}  // namespace varnatek
