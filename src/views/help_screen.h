// The help screen: the keys of the view that is on, one page per mode, on a
// cleared screen. Any keystroke closes it.
#pragma once

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// Clears the screen and draws the page of the current mode.
void DrawHelpScreen(Screen& screen, const Book& book);

}  // namespace varnatek
