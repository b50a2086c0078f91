// The rules of the book's own rows: which rows are empty places.
#include "book/book.h"

#include <gtest/gtest.h>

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
