// A notice on its own: a clear screen and a few lines of bright white text,
// each centred, the block in the middle of the screen.
#pragma once

#include <span>
#include <string>

#include "terminal/screen.h"

namespace varnatek {

void DrawCentredNotice(Screen& screen, std::span<const std::string> lines);

}  // namespace varnatek
