// The time entry's drawing and digits.
#include "views/time_entry.h"

#include <algorithm>
#include <cstdio>

#include "views/player_view.h"

namespace varnatek {
namespace {

constexpr int kTimeEntryWidth = 7;  // "M:SS:hh"

}  // namespace

void DrawTimeEntry(Screen& screen, const Book& book, const TimeEntry& entry) {
  const FieldEnd cell = CursorTimeFieldEnd(book);
  const auto& d = entry.digits;
  char text[16];
  // Digits fill from the left and the rest are 0: after 1 and 2 this shows 1:20:00.
  std::snprintf(text, sizeof text, "%d:%d%d:%d%d", d[0], d[1], d[2], d[3], d[4]);
  screen.SetColour(kYellow);
  screen.PrintAt(cell.column + 1 - kTimeEntryWidth, cell.row, text);
  screen.SetFocus({cell.row, cell.row});
}

TimeEntryOutcome TimeEntryKey(TimeEntry& entry, Key key) {
  if (key.extended) return {};
  if (key.code == kEsc) return {TimeEntryOutcome::kCancelled};
  if (key.code < '0' || key.code > '9') return {};
  // Needs filled below kTimeDigits, so after kTyped the next entry must start from a fresh
  // TimeEntry.
  entry.digits[entry.filled++] = key.code - '0';
  if (entry.filled < kTimeDigits) return {};
  const auto& d = entry.digits;
  // In hundredths: 1 2 3 4 5 gives 8345. The seconds may exceed 59: 0 7 5 0 0 gives 7500, and five
  // nines give 63999, held to 59998.
  const auto value = static_cast<std::uint32_t>(d[0] * 6000 + d[1] * 1000 + d[2] * 100 + d[3] * 10 + d[4]);
  return {TimeEntryOutcome::kTyped, std::min(value, kLargestTypedTime)};
}

}  // namespace varnatek
