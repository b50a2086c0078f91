// The help pages and the key that closes them.
#include "views/help_screen.h"

#include <span>
#include <string_view>

namespace varnatek {
namespace {

constexpr HelpPageLine kPlayerHelpPage[] = {
    {HelpLine::kNavigate, "Cursor Keys, PgUp/PgDn: Navigate"},
    {HelpLine::kSelectPlayer, "+/-: Select player, use ALT to jump 10 players at once"},
    {HelpLine::kTypeTime, "Enter: Give new time manually"},
    {HelpLine::kImport, "'I': Import times from stats.txt"},
    {HelpLine::kName, "'N': Set player name"},
    {HelpLine::kLoadSave, "'L', 'S': Load or Save current player"},
    {HelpLine::kRemove, "'R': Remove player times (press SHIFT-R to remove player name, too)"},
    {HelpLine::kFind, "'F': Find player (first few letters are enough)"},
    {HelpLine::kExport, "'X': Export to Quillobar .pel"},
    {HelpLine::kSwitchViews, "'M': Switch to multiplayer mode"},
    {HelpLine::kExit, "ESC: Exit program"},
    {HelpLine::kTerminalExit, "Ctrl-C: Exit without save"},
};

constexpr HelpPageLine kMultiplayerHelpPage[] = {
    {HelpLine::kSelectLevel, "+/-: Select level, use ALT to jump 10 levels at once"},
    {HelpLine::kGoto, "'G': Goto level (1-54: Internal) (55-90: OLP)"},
    {HelpLine::kTotals, "'T': Jump directly to internal totals"},
    {HelpLine::kPresets, "0-9: Select players to show preset"},
    {HelpLine::kEditPresets, "'A': Edit show presets (Press ESC to quit when finished)"},
    {HelpLine::kExit, "ESC: Exit program"},
    {HelpLine::kTerminalExit, "Ctrl-C: Exit without save"},
};

}  // namespace

std::span<const HelpPageLine> HelpPage(bool multiplayer) {
  if (!multiplayer) return kPlayerHelpPage;
  return kMultiplayerHelpPage;
}

void DrawHelpScreen(Screen& screen, const Book& book) {
  screen.Clear();
  screen.SetColour(kBrightWhite);
  int row = 1;
  for (const HelpPageLine& line : HelpPage(InMultiplayerMode(book))) screen.PrintAt(1, row++, line.text);
  screen.SetFocus({1, row - 1});  // the whole page in view
  screen.NameContent(ContentName(InMultiplayerMode(book) ? "multiplayer help" : "player help"));
}

}  // namespace varnatek
