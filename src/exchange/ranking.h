// The ranking of one level or total computed from the book as it stands (the
// Ranking value, in book/book.h), and the player view's column totals, which
// the loop computes before it draws. Also the total slots, which the loop
// brings up to date in the book before the multiplayer view shows a total.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "book/book.h"
#include "times/slots.h"

namespace varnatek {

// A row's total over a range of levels, a missing level counting ten minutes;
// 0 (no total) for a sum that comes to what a range without any time gives,
// rather than one of 9 or 6 hours.
std::uint32_t RankingTotal(const TimeRow& row, LevelRange range);

// Recomputes slots 90 (internal total) and 91 (OLP total) of every row as
// totals. The slots are part of the book and of its store file; only this
// step computes them.
void UpdateTotalSlots(Book& book);

// The step the program runs before it draws the multiplayer view: when the
// book stands in that view on a total, UpdateTotalSlots. A command that must
// leave the same store file as the screen runs it where the screen would.
void UpdateShownTotalSlots(Book& book);

// A row's time on a level index as a ranking reads it: the slot's time on a
// level (0 to 89); on a total (90, 91, or kGrandTotalLevel for the sum of all
// 90 levels) the total computed from the row's levels, whatever its total
// slots hold.
std::uint32_t LevelTime(const Book& book, int row, int level);

// The ranking of a level index (see LevelTime) among the rows that take part:
// a row is listed when it takes part and has a time there.
Ranking RankLevel(const Book& book, int level, RankedRows rows);

// The ranking the multiplayer view shows: CurrentLevel among the rows of the
// current show preset.
Ranking RankShownLevel(const Book& book, const ViewState& view);

// The player view's total rows: each shown player's penalised sum over the
// internal levels, the OLP levels and all levels.
ColumnTotals TotalColumns(const Book& book);

}  // namespace varnatek
