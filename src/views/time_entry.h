// The time entry: five digits typed into the player view's cursor cell, drawn
// over the view.
#pragma once

#include <array>
#include <cstdint>

#include "book/book.h"
#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

// The highest time the entry gives: 9:59.98, one below the largest it shows.
inline constexpr std::uint32_t kLargestTypedTime = 59998;
inline constexpr int kTimeDigits = 5;

struct TimeEntry {
  std::array<int, kTimeDigits> digits{};
  int filled = 0;
};

// Shows the digits typed so far as M:SS:hh ("0:00:00" before the first) in
// yellow in the cursor cell of the player view; the colour stays yellow.
void DrawTimeEntry(Screen& screen, const Book& book, const TimeEntry& entry);

// What a key does to the entry: nothing yet, the fifth digit with the time
// typed (0 for none, held to kLargestTypedTime), or Esc, which leaves the
// time as it was.
struct TimeEntryOutcome {
  enum { kOpen, kTyped, kCancelled } what = kOpen;
  std::uint32_t time = 0;
};

// Takes plain digits and Esc; other keys do nothing.
TimeEntryOutcome TimeEntryKey(TimeEntry& entry, Key key);

}  // namespace varnatek
