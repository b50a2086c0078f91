// The time entry: five digits typed into the player view's cursor cell.
#pragma once

#include <cstdint>

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// The highest time the entry gives: 9:59.98, one below the largest it shows.
inline constexpr std::uint32_t kLargestTypedTime = 59998;

// Shows "0:00:00" in yellow in the cursor cell of the player view, then reads
// five plain digits into it as M:SS:hh, showing each, and returns their time
// (0 for none), held to kLargestTypedTime. Other keys do nothing; the colour
// stays yellow. Throws ProgramInterrupted and SaveAndExit from its key waits.
std::uint32_t ReadTypedTime(Console& console, const Book& book);

}  // namespace varnatek
