// Players matched across two books: by a name unique in both, else by row.
#include "book/player_match.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/books.h"

namespace varnatek {
namespace {

// A book whose rows 10 to 15 hold the names given, every other row unnamed.
Book Named(const std::vector<const char*>& names) {
  Book book = testing::UnnamedBook();
  for (std::size_t i = 0; i < names.size(); ++i) SetName(book.PlayerNames[10 + i], names[i]);
  return book;
}

TEST(MatchPlayers, PairsByUniqueNameElseByRowOfTheRowsLeftOver) {
  const struct {
    const char* what;
    std::vector<const char*> before, after;
    std::vector<std::pair<int, int>> pairs;  // (after row, before row), rows 10 up
  } cases[] = {
      {"nothing moved", {"A", "B", "C"}, {"A", "B", "C"}, {{10, 10}, {11, 11}, {12, 12}}},
      {"named rows swapped", {"A", "B", "C"}, {"B", "A", "C"}, {{10, 11}, {11, 10}, {12, 12}}},
      {"an unnamed row moved up past a named one", {"A", ""}, {"", "A"}, {{10, 11}, {11, 10}}},
      {"a name twice in one book goes by row: the same row where it is left in both, then in order",
       {"A", "A", "B"},
       {"B", "A", "A"},
       {{10, 12}, {11, 11}, {12, 10}}},
      {"a name twice in the other book", {"A", "B"}, {"A", "A"}, {{10, 10}, {11, 11}}},
      {"a renamed player keeps the row", {"Ann", "B"}, {"Anne", "B"}, {{10, 10}, {11, 11}}},
      {"a renamed player moved", {"A", "Ann"}, {"Anne", "A"}, {{10, 11}, {11, 10}}},
  };
  for (const auto& c : cases) {
    const PlayerMatch match = MatchPlayers(Named(c.before), Named(c.after));
    for (const auto& [after_row, before_row] : c.pairs) {
      EXPECT_EQ(match.before_row[after_row], before_row) << c.what << ", after row " << after_row;
      EXPECT_EQ(match.after_row[before_row], after_row) << c.what << ", before row " << before_row;
    }
    // The rows outside 10 to 15 are unnamed in both and stay paired with
    // themselves; the pairing is a permutation.
    EXPECT_EQ(match.before_row[0], 0) << c.what;
    EXPECT_EQ(match.before_row[99], 99) << c.what;
    for (int row = 0; row < kPlayerCount; ++row)
      EXPECT_EQ(match.after_row[match.before_row[row]], row) << c.what << ", row " << row;
  }
}

}  // namespace
}  // namespace varnatek
