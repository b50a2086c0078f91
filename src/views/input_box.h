// The one-line text entry: a double-lined box on rows 12 to 14, centred, drawn
// over the view, with a field of max_length characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

struct InputBox {
  std::string_view prompt;
  std::uint8_t max_length = 0;
  // The field's max_length + 1 bytes, the last always NUL; the field shows
  // them up to the first NUL, so the blank Backspace leaves wipes the erased
  // character off the screen.
  std::string field;
  int count = 0;  // the characters typed and not erased: the text
};

// kRefused: a control byte, which a text never holds; the box stays open and
// the bell rings.
enum class BoxOutcome { kOpen, kEntered, kCancelled, kRefused };

InputBox OpenInputBox(std::string_view prompt, std::uint8_t max_length);

// Draws the box and the field over the screen as it stands. Leaves colour 15
// in effect.
void DrawInputBox(Screen& screen, const InputBox& box);

// Enter ends the box with its text; Esc leaves it, and its command does
// nothing. Backspace erases the last character; every other plain key but the
// control bytes is stored as typed while the field has room; extended keys do
// nothing.
BoxOutcome InputBoxKey(InputBox& box, Key key);

// The text the box gives: the characters typed and not erased. It ends where
// the last character still typed ends, never in the blank of an erased one.
std::string InputBoxText(const InputBox& box);

}  // namespace varnatek
