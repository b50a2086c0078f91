// The time entry's drawing and digits.
#include "views/time_entry.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "views/command_key.h"
#include "views/player_view.h"

namespace varnatek {
namespace {

constexpr int kTimeDigits = 5;
constexpr int kTimeEntryWidth = 7;  // "M:SS:hh"

void ShowDigits(Screen& screen, FieldEnd cell, const std::array<int, kTimeDigits>& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%d%d:%d%d", d[0], d[1], d[2], d[3], d[4]);
  screen.PrintAt(cell.column + 1 - kTimeEntryWidth, cell.row, text);
  screen.SetFocus({cell.row, cell.row});
}

}  // namespace

std::uint32_t ReadTypedTime(Console& console, const Book& book) {
  Screen& screen = console.screen();
  const FieldEnd cell = CursorTimeFieldEnd(book);
  screen.SetColour(kYellow);
  std::array<int, kTimeDigits> digits{};
  ShowDigits(screen, cell, digits);
  for (int filled = 0; filled < kTimeDigits;) {
    const std::uint8_t key = ReadPlainKey(console);
    if (key < '0' || key > '9') continue;
    digits[filled++] = key - '0';
    if (filled < kTimeDigits) ShowDigits(screen, cell, digits);
  }
  const std::uint32_t value = static_cast<std::uint32_t>(digits[0] * 6000 + digits[1] * 1000 +
                                                         digits[2] * 100 + digits[3] * 10 + digits[4]);
  return std::min(value, kLargestTypedTime);
}

}  // namespace varnatek
