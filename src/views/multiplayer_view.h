// The multiplayer view: the players of the current show preset ranked by
// their time on one level or on one of the two totals, in two halves of 50.
#pragma once

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// Draws the view over what the screen holds, without clearing it, after
// RankCurrentLevel (which brings the total slots up to date when the level is
// one of them).
void DrawMultiplayerView(Screen& screen, Book& book, Session& session);

}  // namespace varnatek
