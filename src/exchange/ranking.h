// The multiplayer view's ranking: the total slots of every row and the order
// of the rows on one level, which the view draws and the level list writes.
#pragma once

#include <cstdint>
#include <string>

#include "book/book.h"

namespace varnatek {

// Recomputes slots 90 (internal total) and 91 (OLP total) of every row, a
// missing level counting ten minutes. A row with no time at all in the part
// gets 0 there: no total rather than one of 9 or 6 hours.
void UpdateTotalSlots(Book& book);

using RankingOrder = std::array<std::uint8_t, kPlayerCount>;

// The rows ordered by a ranking time each (0 for none): fastest first, equal
// times by row index, then every row without one by row index.
RankingOrder OrderByRankingTime(const std::array<std::uint32_t, kPlayerCount>& times);

// The total slots as the view on screen leaves them: brought up to date when
// the book stands in the multiplayer view on a total, which the loop ranks
// before every drawing; untouched otherwise.
void UpdateShownTotalSlots(Book& book);

// The ranking of a level in a preset: the rows that the preset shows and that
// have a time on the level, fastest first (equal times by row index), then
// every other row by row index.
RankingOrder RankLevel(const Book& book, std::uint8_t level, std::uint8_t preset);

// The ranking of the level the multiplayer view stands on, a step before it
// is drawn: the total slots brought up to date first when the level is one of
// them (they are part of the book and its store file), then view.RankingOrder
// for CurrentLevel and CurrentPreset.
void RankCurrentLevel(Book& book, ViewState& view);

// A row's ranking time on a level in a preset: its time there when the preset
// shows it and it has one, else 0.
std::uint32_t RankingTime(const Book& book, int row, std::uint8_t level, std::uint8_t preset);

// The difference to the leader's time as the multiplayer view writes it: the
// difference text, or "Too Bad!" for one too wide for its place (more than 9
// characters: an hour or more). Both are times (not 0).
std::string RankingDifference(std::uint32_t time, std::uint32_t leader_time);

}  // namespace varnatek
