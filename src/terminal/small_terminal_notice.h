// The notice a terminal too small for the screen shows instead of it: the
// size needed and the size at hand, centred on the terminal.
#pragma once

#include "terminal/centred_notice.h"
#include "terminal/screen.h"

namespace varnatek {

// Where the notice's Screen stands on the terminal. A terminal larger than
// the screen in one direction has the Screen in its middle there, so that the
// notice is centred on the whole terminal.
ScreenOrigin NoticeOrigin(int columns, int rows);

// Draws the notice for a terminal of columns x rows into a cleared screen,
// placed at NoticeOrigin: three lines in bright white, each cut to the
// terminal's width and centred on it; lines below the terminal are left out.
// The terminal shows the cells that are not a blank of the cleared screen.
void DrawSmallTerminalNotice(Screen& screen, int columns, int rows);

}  // namespace varnatek
