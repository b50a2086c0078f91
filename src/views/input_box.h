// The one-line text entry: a double-lined box on rows 12 to 14, centred.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace varnatek {

// Reads a text of at most max_length bytes until Enter. Backspace leaves a
// blank where it erased; every other plain key, control codes included, is
// stored as typed; extended keys do nothing. Leaves colour 15 in effect.
// Throws ProgramInterrupted and SaveAndExit from its key waits.
std::string InputBox(Console& console, std::string_view prompt, std::uint8_t max_length);

}  // namespace varnatek
