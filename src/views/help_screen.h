// The help screen: the keys of the view that is on, one page per mode.
#pragma once

#include "book/book.h"
#include "terminal/console.h"
#include "views/command_key.h"

namespace varnatek {

// Clears the screen, shows the page of the current mode, waits for one
// keystroke (an extended key whole) and clears the screen again. Returns the
// key that closed it, for the command loop: Esc there ends the program; no
// other key is acted on. Throws ProgramInterrupted and SaveAndExit from its
// key wait.
CommandKey ShowHelp(Console& console, const Book& book);

}  // namespace varnatek
