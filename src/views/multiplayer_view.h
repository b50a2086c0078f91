// The multiplayer view: the players of the current show preset ranked by
// their time on one level or on one of the two totals, in two halves of 50.
#pragma once

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// Draws the view over what the screen holds, without clearing it, in the
// order of view.RankingOrder, which RankCurrentLevel has made for the book as
// it stands (and which has brought the total slots up to date when the level
// is one of them). Changes nothing but the screen.
void DrawMultiplayerView(Screen& screen, const Book& book, const ViewState& view);

}  // namespace varnatek
