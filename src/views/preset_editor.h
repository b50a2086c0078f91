// The show-preset editor: a full screen of all 100 rows with their flag in
// the current preset, edited with a cursor until Esc.
#pragma once

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// Runs until Esc. The digits switch the preset being edited, and the last one
// stays in CurrentPreset. Throws ProgramInterrupted and SaveAndExit from its
// key waits.
void EditShowPresets(Console& console, Book& book, Session& session);

}  // namespace varnatek
