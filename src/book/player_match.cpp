// Players matched in three steps: by a name unique in both books, then a row
// left over in both with itself, then what remains in row order.
#include "book/player_match.h"

#include <string_view>

namespace varnatek {
namespace {

constexpr int kUnmatched = -1;

// The one row of the book that holds name, or kUnmatched when none or more.
int OnlyRowNamed(const Book& book, std::string_view name) {
  int found = kUnmatched;
  for (int row = 0; row < kPlayerCount; ++row) {
    if (NameText(book.PlayerNames[row]) != name) continue;
    if (found != kUnmatched) return kUnmatched;
    found = row;
  }
  return found;
}

}  // namespace

PlayerMatch MatchPlayers(const Book& before, const Book& after) {
  std::array<int, kPlayerCount> before_of_after, after_of_before;
  before_of_after.fill(kUnmatched);
  after_of_before.fill(kUnmatched);
  for (int row = 0; row < kPlayerCount; ++row) {
    const std::string_view name = NameText(after.PlayerNames[row]);
    if (name.empty() || OnlyRowNamed(after, name) != row) continue;
    const int partner = OnlyRowNamed(before, name);
    if (partner == kUnmatched) continue;
    before_of_after[row] = partner;
    after_of_before[partner] = row;
  }
  // A row left over in both books pairs with itself, as the program's own
  // commands never move an unnamed row on their own.
  for (int row = 0; row < kPlayerCount; ++row) {
    if (before_of_after[row] != kUnmatched || after_of_before[row] != kUnmatched) continue;
    before_of_after[row] = row;
    after_of_before[row] = row;
  }
  // What is left then, paired in row order; both books have as many.
  int next_before = 0;
  for (int row = 0; row < kPlayerCount; ++row) {
    if (before_of_after[row] != kUnmatched) continue;
    while (after_of_before[next_before] != kUnmatched) ++next_before;
    before_of_after[row] = next_before;
    after_of_before[next_before] = row;
  }
  PlayerMatch match;
  for (int row = 0; row < kPlayerCount; ++row) {
    match.before_row[row] = static_cast<std::uint8_t>(before_of_after[row]);
    match.after_row[row] = static_cast<std::uint8_t>(after_of_before[row]);
  }
  return match;
}

}  // namespace varnatek
