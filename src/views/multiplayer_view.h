// The multiplayer view: the players of the current show preset ranked by
// their time on one level or on one of the two totals, in two halves of 50.
#pragma once

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// Draws the view over what the screen holds, without clearing it: the
// ranking the loop computed for the turn (of CurrentLevel in CurrentPreset,
// RankShownLevel), with the book's names and rating mode. On a total the loop
// has brought the total slots up to date first (UpdateShownTotalSlots), so
// that the store file holds what the screen shows. Computes nothing and
// changes nothing but the screen.
void DrawMultiplayerView(Screen& screen, const Book& book, const Ranking& ranking);

}  // namespace varnatek
