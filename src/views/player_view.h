// The player view: three players side by side down 40 of the 90 levels, the
// cursor player compared with the reference player on every level and on
// three totals, and the rating legend.
#pragma once

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// Draws the whole view over what the screen holds, without clearing it: every
// field is blanked to its width before it is written. The total rows show the
// totals the loop computed for the turn (TotalColumns). Computes nothing and
// changes nothing but the screen.
void DrawPlayerView(Screen& screen, const Book& book, const ColumnTotals& totals);

// Where the time field of the cursor cell ends: its last screen column and
// its row, as DrawPlayerView lays it out.
struct FieldEnd {
  int column;
  int row;
};
FieldEnd CursorTimeFieldEnd(const Book& book);

}  // namespace varnatek
