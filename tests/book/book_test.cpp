// The rules of the book's own rows (which rows are empty places) and its
// range invariant.
#include "book/book.h"

#include <gtest/gtest.h>

#include <functional>

namespace varnatek {
namespace {

TEST(RowInUse, OnlyADefaultNameWithoutATimeIsAnEmptyPlace) {
  struct Case {
    const char* name;
    int level;  // -1: no time
    bool in_use;
  };
  const Case cases[] = {
      {"Player 1", -1, false},
      {"Player 100", -1, false},
      {"Player 7", -1, false},
      {"Player 101", -1, true},
      {"Player 0", -1, true},
      {"Player 07", -1, true},
      {"Player ", -1, true},
      {"player 7", -1, true},
      {"Player 7x", -1, true},
      {"Player  7", -1, true},
      {"", -1, true},
      {"Ayla", -1, true},
      {"Player 7", 0, true},
      {"Player 7", 89, true},
      {"Player 7", kInternalTotalSlot, false},
      {"Player 7", kOlpTotalSlot, false},
  };
  for (const Case& c : cases) {
    Book book = MakeDefaultBook();
    SetName(book.PlayerNames[5], c.name);
    if (c.level >= 0) book.TimeTable[5][c.level] = 4711;
    EXPECT_EQ(RowInUse(book, 5), c.in_use) << '"' << c.name << "\" time on " << c.level;
  }
}

}  // namespace
}  // namespace varnatek

namespace varnatek {
namespace {

// Each view-state byte one past its range breaks the invariant, and the
// clamp mends it; MultiplayerMode takes any value.
TEST(ViewStateInRange, EachByteOnePastItsRange) {
  EXPECT_TRUE(ViewStateInRange(MakeDefaultBook()));
  const std::function<void(Book&)> past[] = {
      [](Book& b) { b.CursorColumn = kLastCursorColumn + 1; },
      [](Book& b) { b.ReferenceColumn = kLastCursorColumn + 1; },
      [](Book& b) { b.CursorRow = kLastCursorRow + 1; },
      [](Book& b) { b.FirstRowLevel = kLastFirstRowLevel + 1; },
      [](Book& b) { b.CurrentLevel = kLastLevel + 1; },
      [](Book& b) { b.ShownPlayers[2] = kLastPlayer + 1; },
      [](Book& b) { b.RatingMode = 2; },
  };
  for (std::size_t i = 0; i < std::size(past); ++i) {
    Book book = MakeDefaultBook();
    past[i](book);
    EXPECT_FALSE(ViewStateInRange(book)) << i;
    ClampViewState(book);
    EXPECT_TRUE(ViewStateInRange(book)) << i;
  }
  Book any_mode = MakeDefaultBook();
  any_mode.MultiplayerMode = 200;
  EXPECT_TRUE(ViewStateInRange(any_mode));
}

#ifdef VARNATEK_CHECK_INVARIANTS
// The sanitizer build ends the program where the invariant breaks.
TEST(ViewStateInRangeDeathTest, TheSanitizerBuildStopsABookOutOfRange) {
  Book book = MakeDefaultBook();
  book.CursorRow = kLastCursorRow + 1;
  EXPECT_DEATH(CheckViewStateInRange(book, "in the test"), "out of range in the test");
  CheckViewStateInRange(MakeDefaultBook(), "in the test");
}
#endif

}  // namespace
}  // namespace varnatek
