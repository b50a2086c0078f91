// The input box's drawing and key handling.
#include "views/input_box.h"

#include <vector>

#include "views/command_key.h"

namespace varnatek {
namespace {

constexpr int kTopRow = 12;
constexpr int kFieldRow = 13;
constexpr int kBottomRow = 14;
constexpr char kDoubleDownRight = '\xC9';
constexpr char kDoubleDownLeft = '\xBB';
constexpr char kDoubleVertical = '\xBA';
constexpr char kDoubleUpRight = '\xC8';
constexpr char kDoubleUpLeft = '\xBC';
constexpr char kDoubleHorizontal = '\xCD';

}  // namespace

std::string InputBox(Console& console, std::string_view prompt, std::uint8_t max_length) {
  Screen& screen = console.screen();
  const int n = static_cast<int>(prompt.size());
  const int m = max_length;
  const int x = (74 - n - m) / 2;
  const int inner = n + m + 4;

  const std::string rule(inner, kDoubleHorizontal);
  screen.SetColour(kBrightWhite);
  screen.PrintAt(x, kTopRow, kDoubleDownRight + rule + kDoubleDownLeft);
  screen.PrintAt(x, kFieldRow,
                 std::string(1, kDoubleVertical) + " " + std::string(prompt) + ": " + std::string(m, ' ') +
                     " " + kDoubleVertical);
  screen.PrintAt(x, kBottomRow, kDoubleUpRight + rule + kDoubleUpLeft);
  // The whole box in view while it is open, over whatever the screen pins.
  screen.SetFocus({kTopRow, kBottomRow});
  screen.LeaveScrollKeysFree(false);

  // The buffer's m + 1 bytes; byte m always stays NUL.
  std::vector<char> buffer(m + 1, '\0');
  int count = 0;
  const int field_column = x + n + 4;
  for (;;) {
    const std::uint8_t key = ReadPlainKey(console);
    if (key == kBackspace) {
      if (count > 0) buffer[--count] = ' ';
    } else if (key != kEnter && count < m) {
      buffer[count++] = static_cast<char>(key);
    }
    screen.PrintAt(field_column, kFieldRow, buffer.data());
    if (key == kEnter) return std::string(buffer.data());
  }
}

}  // namespace varnatek
