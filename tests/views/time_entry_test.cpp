// The time entry: where its digits stand, which keys count, the time it gives.
#include "views/time_entry.h"

#include <gtest/gtest.h>

#include "exchange/ranking.h"
#include "support/modal_driver.h"
#include "support/scripted_console.h"
#include "views/player_view.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;

constexpr int kFirstLevelScreenRow = 4;

// The digits stand where the player view right-aligns the cursor cell's time,
// in every column and on the first and last level rows.
TEST(ReadTypedTime, TypesIntoThePlayerViewsCursorCell) {
  for (std::uint8_t column = 0; column <= kLastCursorColumn; ++column) {
    for (std::uint8_t row : {std::uint8_t{0}, kLastCursorRow}) {
      Book book = MakeDefaultBook();
      book.CursorColumn = column;
      book.CursorRow = row;
      CursorPlayer(book) = 50;
      book.TimeTable[50][CursorLevel(book)] = 14442;  // "2:24.42", as wide as the entry
      Screen view;
      DrawPlayerView(view, book, TotalColumns(book));

      ScriptedConsole console;
      console.Type("00000").RecordScreens(true);
      testing::RunTimeEntry(console, book);
      const Screen& first = console.shown().front();
      const int screen_row = kFirstLevelScreenRow + row;
      bool found = false;
      for (int end = 7; end <= Screen::kColumns && !found; ++end) {
        if (view.TextAt(end - 6, screen_row, 7) != "2:24.42") continue;
        found = true;
        EXPECT_EQ(first.TextAt(end - 6, screen_row, 7), "0:00:00") << int{column} << ", " << int{row};
      }
      EXPECT_TRUE(found) << int{column} << ", " << int{row};
    }
  }
}

TEST(ReadTypedTime, CapsAtTheLargestTypedTimeAndGivesZeroForNone) {
  const struct {
    const char* digits;
    std::uint32_t time;
  } cases[] = {{"95999", 59998}, {"99999", 59998}, {"95998", 59998}, {"07500", 7500}, {"00000", 0}};
  const Book book = MakeDefaultBook();
  for (const auto& c : cases) {
    ScriptedConsole console;
    console.Type(c.digits);
    EXPECT_EQ(testing::RunTimeEntry(console, book), std::optional<std::uint32_t>(c.time)) << c.digits;
  }
}

TEST(ReadTypedTime, OnlyPlainDigitsCount) {
  const Book book = MakeDefaultBook();
  ScriptedConsole console;
  // An arrow, letters, Enter, Backspace and an extended key whose scan code
  // is a digit's code do not count.
  console.Keys({0, kScanUp, 'a', kEnter, kBackspace, 0, '5', '1'}).Type("0000");
  EXPECT_EQ(testing::RunTimeEntry(console, book), std::optional<std::uint32_t>(6000));
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST(ReadTypedTime, EscLeavesTheEntryAtAnyDigit) {
  const Book book = MakeDefaultBook();
  for (const char* typed : {"", "1", "1234"}) {
    ScriptedConsole console;
    console.Type(typed).Keys({kEsc, '9'});
    EXPECT_EQ(testing::RunTimeEntry(console, book), std::nullopt) << typed;
    EXPECT_EQ(console.keys_left(), 1u) << typed;
  }
}

}  // namespace
}  // namespace varnatek
