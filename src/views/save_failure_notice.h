// The notice when the book cannot be written at Esc: the program stays open
// so that the user can make room (or give the file back its rights) and try
// again.
#pragma once

#include "files/file_io.h"
#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

// Clears the screen and draws the notice for a failed save: the file and the
// reason.
void DrawSaveFailureNotice(Screen& screen, const WriteError& error);

// Plain Esc asks for another try; other keys are passed by.
inline bool SaveFailureNoticeRetries(Key key) { return !key.extended && key.code == kEsc; }

}  // namespace varnatek
