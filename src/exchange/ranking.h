// The multiplayer view's ranking: the total slots of every row and the order
// of the rows on one level, which the view draws and the level list writes.
#pragma once

#include "book/book.h"

namespace varnatek {

// Recomputes slots 90 (internal total) and 91 (OLP total) of every row, a
// missing level counting ten minutes. A row with no time at all in the part
// gets 0 there: no total rather than one of 9 or 6 hours.
void UpdateTotalSlots(Book& book);

// The rows ordered by a ranking time each (0 for none): fastest first, equal
// times by row index, then every row without one by row index.
std::array<std::uint8_t, kPlayerCount> OrderByRankingTime(
    const std::array<std::uint32_t, kPlayerCount>& times);

// Fills session.RankingOrder for CurrentLevel and CurrentPreset: the rows that
// the preset shows and that have a time on the level, fastest first (equal
// times by row index), then every other row by row index.
void BuildRankingOrder(const Book& book, Session& session);

// The ranking of the level the multiplayer view stands on: the total slots
// brought up to date first when the level is one of them, then the order.
void RankCurrentLevel(Book& book, Session& session);

// A row's ranking time on a level in a preset: its time there when the preset
// shows it and it has one, else 0.
std::uint32_t RankingTime(const Book& book, int row, std::uint8_t level, std::uint8_t preset);

}  // namespace varnatek
