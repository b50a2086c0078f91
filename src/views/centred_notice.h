// A notice on its own: a clear screen and a few lines of bright white text,
// each centred, the block in the middle of the screen.
#pragma once

#include <span>
#include <string>

#include "terminal/console.h"
#include "terminal/screen.h"

namespace varnatek {

void DrawCentredNotice(Screen& screen, std::span<const std::string> lines);

// The next plain key of a notice; extended keys are passed by.
std::uint8_t ReadNoticeKey(Console& console);

}  // namespace varnatek
