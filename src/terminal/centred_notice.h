// A notice: a cleared screen and a few lines of bright white text, each
// centred, the block in the middle, on the Screen or on a terminal of another
// size.
#pragma once

#include <span>
#include <string>

#include "terminal/screen.h"

namespace varnatek {

// Where a Screen stands on a terminal: the terminal's row and column
// (0-based) of the Screen's top-left cell.
struct ScreenOrigin {
  int row = 0;
  int column = 0;
};

// Clears the screen and writes the lines centred on an area of columns x rows
// whose top-left cell stands at origin on the Screen's own terms (a Screen
// placed at origin on a terminal of that size shows them centred on the
// terminal). Each line is cut to the width; lines below the area are left
// out. Returns the rows of the Screen written.
RowRange DrawCentredLines(Screen& screen, std::span<const std::string> lines, int columns, int rows,
                          ScreenOrigin origin = {});

// A notice on the Screen itself, the whole of it in view on a terminal of
// fewer rows.
void DrawCentredNotice(Screen& screen, std::span<const std::string> lines);

}  // namespace varnatek
