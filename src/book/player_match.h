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
// 2. The rows left over in each book (no name, or one that is not unique in
//    both books) are paired by row: the first left over in one book with the
//    first left over in the other, and so on. Where no named player moved,
//    that is each row with the same row; a row that a named player moved
//    past is still paired with itself.
struct PlayerMatch {
  std::array<std::uint8_t, kPlayerCount> before_row{};  // for each row of after
  std::array<std::uint8_t, kPlayerCount> after_row{};   // for each row of before
};

PlayerMatch MatchPlayers(const Book& before, const Book& after);

}  // namespace varnatek
