// The input box's drawing and key handling.
#include "views/input_box.h"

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

// The extra byte is never typed into, so c_str() stops there even when the field is full. The
// prompt is only viewed: its characters must outlive the box.
InputBox OpenInputBox(std::string_view prompt, std::uint8_t max_length) {
  return InputBox{prompt, max_length, std::string(max_length + 1u, '\0'), 0};
}

void DrawInputBox(Screen& screen, const InputBox& box) {
  const int n = static_cast<int>(box.prompt.size());
  const int m = box.max_length;
  const int x = (74 - n - m) / 2;
  const int inner = n + m + 4;

  const std::string rule(inner, kDoubleHorizontal);
  screen.SetColour(kBrightWhite);
  screen.PrintAt(x, kTopRow, kDoubleDownRight + rule + kDoubleDownLeft);
  screen.PrintAt(x, kFieldRow,
                 std::string(1, kDoubleVertical) + " " + std::string(box.prompt) + ": " +
                     std::string(m, ' ') + " " + kDoubleVertical);
  screen.PrintAt(x, kBottomRow, kDoubleUpRight + rule + kDoubleUpLeft);
  screen.PrintAt(x + n + 4, kFieldRow, box.field.c_str());
  // The whole box in view while it is open, over whatever the screen pins.
  screen.SetFocus({kTopRow, kBottomRow});
}

BoxOutcome InputBoxKey(InputBox& box, Key key) {
  if (key.extended) return BoxOutcome::kOpen;
  if (key.code == kEnter) return BoxOutcome::kEntered;
  if (key.code == kEsc) return BoxOutcome::kCancelled;
  // Enter and Esc are control bytes too, so they must be tested before this line.
  if (key.code < ' ' && key.code != kBackspace) return BoxOutcome::kRefused;
  if (key.code == kBackspace) {
    if (box.count > 0) box.field[--box.count] = ' ';
  } else if (box.count < box.max_length) {
    box.field[box.count++] = static_cast<char>(key.code);
  }
  return BoxOutcome::kOpen;
}

// Cut by count because erased characters remain in the field as blanks: AB and one Backspace give
// A.
std::string InputBoxText(const InputBox& box) {
  return box.field.substr(0, static_cast<std::size_t>(box.count));
}

}  // namespace varnatek
