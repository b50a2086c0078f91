// The multiplayer view: the players of the current show preset ranked by
// their time on one level or on one of the two totals, in two halves of 50.
#pragma once

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// Recomputes slots 90 (internal total) and 91 (OLP total) of every row, a
// missing level counting ten minutes. A row with no time at all in the part
// gets 0 there: no total rather than one of 9 or 6 hours.
void UpdateTotalSlots(Book& book);

// Fills session.RankingOrder for CurrentLevel and CurrentPreset: the rows that
// the preset shows and that have a time on the level, fastest first (equal
// times by row index), then every other row by row index.
void BuildRankingOrder(const Book& book, Session& session);

// Draws the view over what the screen holds, without clearing it; brings the
// total slots up to date first when the level is one of them. Leaves
// RankingOrder for the level list.
void DrawMultiplayerView(Screen& screen, Book& book, Session& session);

}  // namespace varnatek
