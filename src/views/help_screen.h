// The help screen: the keys of the view that is on, one page per mode, on a
// cleared screen. Any keystroke closes it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "book/book.h"
#include "terminal/screen.h"

namespace varnatek {

// What a line of a help page tells. The key table names, for each key it
// binds, the line that tells it (kNone for a key no page tells), so that the
// keys are written down once, in the table, and the pages' texts once, here.
enum class HelpLine : std::uint8_t {
  kNone,
  // The player view's page.
  kNavigate,
  kSelectPlayer,
  kTypeTime,
  kImport,
  kName,
  kLoadSave,
  kRemove,
  kFind,
  kExport,
  kSwitchViews,
  // The multiplayer view's page.
  kSelectLevel,
  kGoto,
  kTotals,
  kPresets,
  kEditPresets,
  // Both pages.
  kExit,
  kTerminalExit,  // Ctrl-C, the terminal's own: no row of the key table
};

struct HelpPageLine {
  HelpLine line;
  std::string_view text;
};

// The lines of the page of the player view or of the multiplayer view.
std::span<const HelpPageLine> HelpPage(bool multiplayer);

// Clears the screen and draws the page of the current mode.
void DrawHelpScreen(Screen& screen, const Book& book);

}  // namespace varnatek
