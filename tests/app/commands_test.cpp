// The commands in their one home, run through the loop on a scripted
// console: what each changes in the book and the view state.
#include "app/commands.h"

#include <gtest/gtest.h>

#include "app/command_loop.h"
#include "support/scripted_console.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;

// Runs the command loop on the book with the keys given, then Esc.
void RunKeys(Book& book, ScriptedConsole& console) {
  console.Keys({kEsc});
  ViewState view;
  RunCommandLoop(book, view, console, ".");
}

TEST(EnterTime, ShowsEachDigitInYellowOnTheCursorCellAndStoresTheValue) {
  Book book = MakeDefaultBook();
  book.CursorColumn = 1;
  book.CursorRow = 5;
  book.FirstRowLevel = 10;
  ScriptedConsole console;
  console.Keys({kEnter}).Type("12345").RecordScreens(true);
  RunKeys(book, console);

  // The screens at the waits after Enter and after each digit but the last.
  const char* shown[] = {"0:00:00", "1:00:00", "1:20:00", "1:23:00", "1:23:40"};
  ASSERT_EQ(console.shown().size(), 7u);
  for (int i = 0; i < 5; ++i) {
    // Column 1 ends in column 37; row 5 of the level rows is screen row 9.
    EXPECT_EQ(console.shown()[i + 1].TextAt(31, 9, 7), shown[i]) << i;
    EXPECT_EQ(console.shown()[i + 1].At(31, 9).colour, kYellow) << i;
  }
  EXPECT_EQ(book.TimeTable[1][15], 8345u);
}

TEST(SetPlayerName, NamesTheCursorPlayerAndKeepsFifteenCharacters) {
  Book book = MakeDefaultBook();
  book.CursorColumn = 2;
  ScriptedConsole console;
  console.Keys({'n'}).Type("ABCDEFGHIJKLMNOP").Keys({kEnter});
  RunKeys(book, console);
  EXPECT_EQ(NameText(book.PlayerNames[2]), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(book.PlayerNames[2][15], '\0');
  EXPECT_EQ(NameText(book.PlayerNames[3]), "Player 4");

  console.Keys({'N', kEnter});
  RunKeys(book, console);
  EXPECT_EQ(NameText(book.PlayerNames[2]), "");
}

TEST(RemovePlayer, ExactConfirmationEmptiesTheRowAndCapitalRTheName) {
  const struct {
    const char* typed;
    bool remove_name;
    bool removed;
  } cases[] = {
      {"Joe", false, true}, {"Joe", true, true}, {"joe", false, false},
      {"joe", true, false}, {"Jo", true, false},
  };
  for (const auto& c : cases) {
    Book book = MakeDefaultBook();
    SetName(book.PlayerNames[0], "Joe");
    book.PlayerNames[0][10] = 'x';
    book.TimeTable[0].fill(77);
    ScriptedConsole console;
    console.Keys({static_cast<std::uint8_t>(c.remove_name ? 'R' : 'r')}).Type(c.typed).Keys({kEnter});
    RunKeys(book, console);
    EXPECT_EQ(book.TimeTable[0][0], c.removed ? 0u : 77u) << c.typed;
    EXPECT_EQ(book.TimeTable[0][kOlpTotalSlot], c.removed ? 0u : 77u) << c.typed;
    const bool name_gone = c.removed && c.remove_name;
    EXPECT_EQ(NameText(book.PlayerNames[0]), name_gone ? "" : "Joe") << c.typed;
    EXPECT_EQ(book.PlayerNames[0][10], name_gone ? '\0' : 'x') << c.typed;
  }
}

// The confirmation is the text typed: a character erased with Backspace
// leaves no blank behind that would make it differ from the name.
TEST(RemovePlayer, AConfirmationCorrectedWithBackspaceMatches) {
  Book book = MakeDefaultBook();
  book.TimeTable[0][3] = 500;
  ScriptedConsole console;
  console.Keys({'r'}).Type("Player 1x").Keys({kBackspace, kEnter});
  RunKeys(book, console);
  EXPECT_EQ(book.TimeTable[0][3], 0u);
}

TEST(FindPlayer, LongestCommonBeginningLowestRowFirst) {
  const Book book = MakeDefaultBook();
  const struct {
    const char* text;
    int row;
  } cases[] = {
      {"Pl", 0}, {"Player 10", 9}, {"Player 1000", 99}, {"Player 5", 4}, {"x", -1}, {"", -1}, {"player", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindPlayerRow(book, c.text), c.row) << c.text;
}

TEST(FindPlayer, EmptyTextFindsTheFirstEmptyName) {
  Book book = MakeDefaultBook();
  book.PlayerNames[40].fill('\0');
  book.PlayerNames[70].fill('\0');
  book.CursorColumn = 1;
  ScriptedConsole console;
  console.Keys({'f', kEnter});
  RunKeys(book, console);
  EXPECT_EQ(book.ShownPlayers[1], 40);

  // No match leaves the column as it was.
  console.Keys({'F'}).Type("zzz").Keys({kEnter});
  RunKeys(book, console);
  EXPECT_EQ(book.ShownPlayers[1], 40);
}

TEST(GotoLevel, TakesTheTypedNumberOrTheFirstLevel) {
  const struct {
    const char* typed;
    int level;
  } cases[] = {
      {"1", 0},
      {"90", kLevelCount - 1},
      {"91", kInternalTotalSlot},
      {"92", kOlpTotalSlot},
      {"93", 0},
      {"0", 0},
      {"-5", 0},
      {"", 0},
      {"x", 0},
      {" 7", 6},
      {"5x", 4},
      {"+3", 2},
  };
  for (const auto& c : cases) {
    Book book = MakeDefaultBook();
    book.CurrentLevel = 50;
    book.MultiplayerMode = 1;
    ScriptedConsole console;
    console.Keys({'g'}).Type(c.typed).Keys({kEnter});
    RunKeys(book, console);
    EXPECT_EQ(book.CurrentLevel, c.level) << '"' << c.typed << '"';
  }
}

}  // namespace
}  // namespace varnatek
