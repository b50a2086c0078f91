// The terminal type's terminfo entry read into TerminalCodes. ncurses must
// have set the type up first (newterm or setupterm).
#pragma once

#include <string>

#include "terminal/terminal_codes.h"

namespace varnatek {

// A string capability as ncurses holds it, nullptr when the type lacks it.
const char* TerminfoString(const char* name);

// A capability as bytes to send, padding marks dropped; empty when the type
// lacks it.
std::string TerminfoBytes(const char* name);

// cup for any position, also outside the 80x50 screen.
std::string TerminfoMoveTo(int row, int column);

TerminalCodes TerminalCodesFromTerminfo();

}  // namespace varnatek
