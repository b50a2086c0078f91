// The store file as lines of text, for git's diff of a shared book: each
// player by name with the row it stands in, then a line for each level it
// has a time on, so that a diff shows who gained what and a player moved by
// the ordering shows as one changed line.
#pragma once

#include <string>

#include "book/book.h"

namespace varnatek {

// The record rows first, then the players of rows 2 to 99 in use by name
// (then row): "Ayla\trow 12", then "Ayla\t4 INT\t59.06" for each time.
std::string BookText(const Book& book);

}  // namespace varnatek
