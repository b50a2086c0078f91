// The help screen: the keys of the view that is on, one page per mode, on a
// cleared screen. Any keystroke closes it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// The lines of the page of the player view or of the multiplayer view.
std::span<const std::string_view> HelpPage(bool multiplayer);

// Clears the screen and draws the page of the current mode.
void DrawHelpScreen(Screen& screen, const Book& book);

}  // namespace varnatek
