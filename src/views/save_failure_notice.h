// The notice when the book cannot be written at Esc: the program stays open
// so that the user can make room (or give the file back its rights) and try
// again.
#pragma once

#include <string>

#include "files/file_io.h"
#include "terminal/console.h"

namespace varnatek {

// Draws the notice for a failed save: the file and the reason.
void DrawSaveFailureNotice(Screen& screen, const WriteError& error);

// Shows the notice and waits for Esc, which asks for another try; other keys
// are passed by. Ctrl-C and signals end the program from the key wait.
void ShowSaveFailureNotice(Console& console, const WriteError& error);

}  // namespace varnatek
