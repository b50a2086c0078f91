// varnatek import: the statistics file imported into the book and the book
// saved, as I and then Esc do in the full-screen program, with one line on
// standard output for every time that changed.
#pragma once

#include "app/command_line.h"

namespace varnatek {

// Returns the exit status.
int RunImport(const ImportCommand& command);

}  // namespace varnatek
