// The help pages, and the key that closes them as the command loop sees it.
#include "views/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/modal_driver.h"
#include "support/scripted_console.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;

// The line may hold at most 80 characters: the subtraction is unsigned, and a longer line would
// make the count of blanks wrap.
std::string Padded(const std::string& line) { return line + std::string(80 - line.size(), ' '); }

// The page as it stood while the help screen waited for its key.
Screen ShownPage(std::uint8_t multiplayer_mode) {
  ScriptedConsole console;
  // Recording has to be on before the help screen runs, since the page must be caught during the
  // key wait; closing clears it.
  console.RecordScreens(true);
  console.Keys({' '});
  // Foreign characters and another colour fill the screen first, so a row the page fails to clear,
  // or text drawn without setting its own colour, shows up in ExpectPage.
  console.screen().SetColour(kLightRed);
  for (int row = 1; row <= Screen::kRows; ++row) console.screen().PrintAt(1, row, std::string(80, '#'));
  Book book = MakeDefaultBook();
  book.MultiplayerMode = multiplayer_mode;
  testing::RunHelp(console, book);
  EXPECT_EQ(console.shown().size(), 1u);
  // A failed EXPECT_EQ lets the function go on, so at() is used: it throws if nothing was recorded
  // instead of reading past the end.
  return console.shown().at(0);
}

void ExpectPage(const Screen& screen, const std::vector<std::string>& lines) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    // Rows below the last line must be blank. Colour is checked on the expected text alone, so the
    // blanks to its right may have another.
    const std::string expected = row <= static_cast<int>(lines.size()) ? lines[row - 1] : "";
    EXPECT_EQ(screen.RowText(row), Padded(expected)) << "row " << row;
    for (int column = 1; column <= static_cast<int>(expected.size()); ++column) {
      EXPECT_EQ(screen.At(column, row).colour, kBrightWhite) << "row " << row << ", column " << column;
    }
  }
}

TEST(ShowHelp, PlayerModePageOnAClearedScreen) {
  ExpectPage(ShownPage(0), {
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
                           });
}

TEST(ShowHelp, MultiplayerPageForAnyNonzeroMode) {
  const std::vector<std::string> page = {
      "+/-: Select level, use ALT to jump 10 levels at once",
      "'G': Goto level (1-54: Internal) (55-90: OLP)",
      "'T': Jump directly to internal totals",
      "0-9: Select players to show preset",
      "'A': Edit show presets (Press ESC to quit when finished)",
      "ESC: Exit program",
      "Ctrl-C: Exit without save",
  };
  // 1 and 255 are the two ends of the nonzero range of the byte, so a view that compared the mode
  // with 1 would fail on the second.
  ExpectPage(ShownPage(1), page);
  ExpectPage(ShownPage(255), page);
}

TEST(ShowHelp, ReturnsTheClosingKeyForTheCommandLoop) {
  // An extended key is two bytes, the prefix kExtended and a scan code. The result carries the
  // second byte as its code and sets the flag, so the command loop can tell it from a plain
  // character with the same number.
  const struct {
    std::vector<std::uint8_t> keys;
    std::uint8_t last_key;
    bool extended;
  } cases[] = {
      {{kEsc}, kEsc, false},
      {{'M'}, 'M', false},
      {{'i'}, 'i', false},
      {{kEnter}, kEnter, false},
      {{kExtended, kScanUp}, kScanUp, true},
      {{kExtended, kScanPgDn}, kScanPgDn, true},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    for (std::uint8_t key : c.keys) console.Keys({key});
    console.Keys({'q'});  // must still be there: only one keystroke is read
    Book book = MakeDefaultBook();
    const Key key = testing::RunHelp(console, book);
    EXPECT_EQ(key.code, c.last_key) << int{c.last_key};
    EXPECT_EQ(key.extended, c.extended) << int{c.last_key};
    // Just the 'q' is left: an extended key has used up both of its bytes, and a plain key its
    // one.
    EXPECT_EQ(console.keys_left(), 1u) << int{c.last_key};
  }
}

TEST(ShowHelp, ClearsTheScreenWhenItCloses) {
  ScriptedConsole console({kEsc});
  Book book = MakeDefaultBook();
  testing::RunHelp(console, book);
  EXPECT_EQ(console.screen(), Screen{});
}

}  // namespace
}  // namespace varnatek
