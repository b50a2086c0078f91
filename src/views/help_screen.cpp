// The help pages and the key that closes them.
#include "views/help_screen.h"

#include <span>
#include <string_view>

namespace varnatek {
namespace {

constexpr std::string_view kPlayerHelpPage[] = {
    "Cursor Keys, PgUp/PgDn: Navigate",
    "+/-: Select player, use ALT to jump 10 players at once",
    "Enter: Give new time manually",
    "'I': Import times from stats.txt",
    "'N': Set player name",
    "'L', 'S': Load or Save current player",
    "'R': Remove player times (press SHIFT-R to remove player name, too)",
    "'F': Find player (first few letters are enough)",
    "'X': Export to Quillobar .pel",
    "'M': Switch to multiplayer mode",
    "ESC: Exit program",
    "Ctrl-C: Exit without save",
};

constexpr std::string_view kMultiplayerHelpPage[] = {
    "+/-: Select level, use ALT to jump 10 levels at once",
    "'G': Goto level (1-54: Internal) (55-90: OLP)",
    "'T': Jump directly to internal totals",
    "0-9: Select players to show preset",
    "'A': Edit show presets (Press ESC to quit when finished)",
    "ESC: Exit program",
    "Ctrl-C: Exit without save",
};

}  // namespace

std::span<const std::string_view> HelpPage(bool multiplayer) {
  if (!multiplayer) return kPlayerHelpPage;
  return kMultiplayerHelpPage;
}

void DrawHelpScreen(Screen& screen, const Book& book) {
  screen.Clear();
  screen.SetColour(kBrightWhite);
  int row = 1;
  for (std::string_view line : HelpPage(InMultiplayerMode(book))) screen.PrintAt(1, row++, line);
  screen.SetFocus({1, row - 1});  // the whole page in view
  screen.NameContent(ContentName(InMultiplayerMode(book) ? "multiplayer help" : "player help"));
}

}  // namespace varnatek
