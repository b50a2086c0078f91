// The help pages against the key table: every key a page names is bound, in
// its view, to what the page says it does, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/command_loop.h"
#include "views/help_screen.h"

namespace varnatek {
namespace {

// What the loop runs for a key in a view; empty when nothing.
std::string_view BoundTo(Key key, std::uint8_t multiplayer_mode) {
  Book book = MakeDefaultBook();
  book.MultiplayerMode = multiplayer_mode;
  const KeyBinding* binding = BindingFor(key, book);
  return binding ? binding->name : std::string_view{};
}

bool PageHas(std::uint8_t multiplayer_mode, std::string_view line) {
  for (const std::string_view shown : HelpPage(multiplayer_mode != 0))
    if (shown == line) return true;
  return false;
}

TEST(HelpKeys, EveryKeyAPageNamesIsBoundAsItSays) {
  constexpr std::string_view kNavigate = "Cursor Keys, PgUp/PgDn: Navigate";
  constexpr std::string_view kPlayers = "+/-: Select player, use ALT to jump 10 players at once";
  constexpr std::string_view kLevels = "+/-: Select level, use ALT to jump 10 levels at once";
  constexpr std::string_view kRemove = "'R': Remove player times (press SHIFT-R to remove player name, too)";
  constexpr std::string_view kPresets = "0-9: Select players to show preset";
  const struct {
    std::uint8_t mode;
    std::string_view line;
    Key key;
    std::string_view command;
  } cases[] = {
      {0, kNavigate, {kScanLeft, true}, "cursor left"},
      {0, kNavigate, {kScanRight, true}, "cursor right"},
      {0, kNavigate, {kScanUp, true}, "cursor up"},
      {0, kNavigate, {kScanDown, true}, "cursor down"},
      {0, kNavigate, {kScanPgUp, true}, "page up"},
      {0, kNavigate, {kScanPgDn, true}, "page down"},
      {0, kPlayers, {'+'}, "next player"},
      {0, kPlayers, {'-'}, "previous player"},
      {0, kPlayers, {kScanAltEquals, true}, "10 players on"},
      {0, kPlayers, {kScanAltMinus, true}, "10 players back"},
      {0, "Enter: Give new time manually", {kEnter}, "type a time"},
      {0, "'I': Import times from stats.txt", {'i'}, "import"},
      {0, "'I': Import times from stats.txt", {'I'}, "import"},
      {0, "'N': Set player name", {'n'}, "name"},
      {0, "'N': Set player name", {'N'}, "name"},
      {0, "'L', 'S': Load or Save current player", {'l'}, "load"},
      {0, "'L', 'S': Load or Save current player", {'L'}, "load"},
      {0, "'L', 'S': Load or Save current player", {'s'}, "save"},
      {0, "'L', 'S': Load or Save current player", {'S'}, "save"},
      {0, kRemove, {'r'}, "remove times"},
      {0, kRemove, {'R'}, "remove times and name"},
      {0, "'F': Find player (first few letters are enough)", {'f'}, "find"},
      {0, "'F': Find player (first few letters are enough)", {'F'}, "find"},
      {0, "'X': Export to Quillobar .pel", {'x'}, "export"},
      {0, "'X': Export to Quillobar .pel", {'X'}, "export"},
      {0, "'M': Switch to multiplayer mode", {'m'}, "switch views"},
      {0, "'M': Switch to multiplayer mode", {'M'}, "switch views with the level"},
      {0, "ESC: Exit program", {kEsc}, "leave"},
      {1, kLevels, {'+'}, "next level"},
      {1, kLevels, {'-'}, "previous level"},
      {1, kLevels, {kScanAltEquals, true}, "10 levels on"},
      {1, kLevels, {kScanAltMinus, true}, "10 levels back"},
      {1, "'G': Goto level (1-54: Internal) (55-90: OLP)", {'g'}, "goto level"},
      {1, "'G': Goto level (1-54: Internal) (55-90: OLP)", {'G'}, "goto level"},
      {1, "'T': Jump directly to internal totals", {'t'}, "totals"},
      {1, "'T': Jump directly to internal totals", {'T'}, "totals"},
      {1, kPresets, {'0'}, "preset"},
      {1, kPresets, {'5'}, "preset"},
      {1, kPresets, {'9'}, "preset"},
      {1, "'A': Edit show presets (Press ESC to quit when finished)", {'a'}, "edit presets"},
      {1, "'A': Edit show presets (Press ESC to quit when finished)", {'A'}, "edit presets"},
      {1, "ESC: Exit program", {kEsc}, "leave"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(PageHas(c.mode, c.line)) << c.line;
    EXPECT_EQ(BoundTo(c.key, c.mode), c.command) << c.line << ": key " << int{c.key.code};
  }
  // Ctrl-C, the last line of both pages, is the terminal's own: no command.
  EXPECT_TRUE(PageHas(0, "Ctrl-C: Exit without save"));
  EXPECT_TRUE(PageHas(1, "Ctrl-C: Exit without save"));
  EXPECT_EQ(BoundTo({kCtrlC}, 0), "");
}

}  // namespace
}  // namespace varnatek
