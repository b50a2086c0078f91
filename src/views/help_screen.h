// The help screen: the keys of the view that is on, one page per mode.
#pragma once

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// Clears the screen, shows the page of the current mode, waits for one key
// and clears the screen again. The key that closed it is left in LastKey (the
// scan code, with LastKeyExtended 1, for an extended key), so that Esc ends
// the program when the command loop tests it next; no other key is acted on.
void ShowHelp(Console& console, const Book& book, Session& session);

}  // namespace varnatek
