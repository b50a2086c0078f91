// What follows every import of the statistics: the record rows follow the
// best times, and the players below the pinned rows are ordered by their
// internal total.
#pragma once

#include <array>
#include <cstdint>

#include "book/book.h"

namespace varnatek {

// The sum over the internal levels, 10:00.00 for each level without a time,
// in 32-bit arithmetic that wraps. Only the ordering uses it; it is never
// stored in a total slot.
std::uint32_t OrderingTotal(const TimeRow& row);

// Lowers each slot of the record rows 0 and 1 that holds a time to the
// smallest time of rows 2 to 99 in that slot, all 92 slots. A record-row slot
// without a time stays without one.
void UpdateRecordRows(Book& book);

// A stable ascending order of rows 10 to 99 by ordering total; rows 0 to 9
// stay. Times and names move together; presets and the player view's columns
// keep their row numbers. A total of exactly 0 (a sum that wrapped round)
// never moves, and no row moves past it. Returns the moves: element i is the
// row before the ordering of the player now in row i.
std::array<std::uint8_t, kPlayerCount> OrderPlayers(Book& book);

}  // namespace varnatek
