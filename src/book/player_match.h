// Which row of one book holds the same player as each row of another book:
// the book before and after an import (whose ordering moves rows), before
// and after a session (the recovery screen), or of two saves (the history),
// so that what changed is told by player and a moved row is no change.
#pragma once

#include <array>
#include <cstdint>

#include "book/book.h"

namespace varnatek {

// The rows of two books paired, a permutation each way:
// 1. A name that is not empty and stands in exactly one row of each book
//    pairs those two rows, wherever they stand.
// 2. A row left over in both books (no name, or one that is not unique in
//    both) is paired with the same row.
// 3. The rows left over then (a named player's row that another took) are
//    paired in row order: the first left in one book with the first left in
//    the other, and so on, so that an unnamed row that a named player moved
//    past follows the move.
struct PlayerMatch {
  std::array<std::uint8_t, kPlayerCount> before_row{};  // for each row of after
  std::array<std::uint8_t, kPlayerCount> after_row{};   // for each row of before
};

PlayerMatch MatchPlayers(const Book& before, const Book& after);

}  // namespace varnatek
