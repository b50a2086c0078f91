// Books the tests build their cases on.
#pragma once

#include "book/book.h"

namespace varnatek::testing {

// The default book with every name emptied: no names and no times, for a
// test to put in what it shows.
inline Book UnnamedBook() {
  Book book = MakeDefaultBook();
  for (PlayerName& name : book.PlayerNames) SetName(name, "");
  return book;
}

}  // namespace varnatek::testing
