// The input box: typed keys, Esc and refused control bytes, and the box
// drawn centred.
#include "views/input_box.h"

#include <gtest/gtest.h>

#include "support/modal_driver.h"
#include "support/scripted_console.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;

TEST(InputBox, ResultsOfTypedKeys) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> keys;
    std::uint8_t max_length;
    std::string result;
  } cases[] = {
      {"Enter at once", {kEnter}, 16, ""},
      {"Backspace erases, and the text ends where the last character still typed ends",
       {'a', 'b', kBackspace, kEnter},
       16,
       "a"},
      {"erasing everything gives an empty text", {'a', 'b', kBackspace, kBackspace, kEnter}, 16, ""},
      {"a later key writes over the blank", {'a', 'b', kBackspace, 'c', kEnter}, 16, "ac"},
      {"Backspace at the start does nothing", {kBackspace, 'x', kEnter}, 16, "x"},
      {"a third character in a box of two", {'1', '2', '3', kEnter}, 2, "12"},
      {"sixteen characters fit a box of sixteen", {}, 16, "abcdefghijklmnop"},
      {"control bytes are refused", {kTab, 1, 31, 'q', kEnter}, 16, "q"},
      {"extended keys are read whole and ignored", {0, 72, 0, 13, 'z', kEnter}, 16, "z"},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    // An empty key list stands for typing the expected text itself and then Enter, which spares
    // spelling out sixteen keys.
    if (c.keys.empty())
      console.Type(c.result).Keys({kEnter});
    else
      for (auto key : c.keys) console.Keys({key});
    // An empty text that was entered is an optional holding an empty string, which is not equal to
    // std::nullopt.
    EXPECT_EQ(testing::RunInputBox(console, "Name", c.max_length), std::optional<std::string>(c.result))
        << c.what;
    // In the case with extended keys, the 13 after a 0 is a scan code; taken as Enter it would
    // close the box and leave later keys unread.
    EXPECT_EQ(console.keys_left(), 0u) << c.what;
    EXPECT_EQ(console.screen().colour(), kBrightWhite) << c.what;
  }
}

// Esc leaves the box; a control byte is refused (the loop rings the bell)
// and stored nowhere.
TEST(InputBox, EscLeavesTheBoxAndAControlByteIsRefused) {
  InputBox box = OpenInputBox("Name", 16);
  EXPECT_EQ(InputBoxKey(box, {'a'}), BoxOutcome::kOpen);
  for (const std::uint8_t control : {kTab, std::uint8_t{1}, std::uint8_t{31}})
    EXPECT_EQ(InputBoxKey(box, {control}), BoxOutcome::kRefused) << int{control};
  EXPECT_EQ(InputBoxText(box), "a");
  EXPECT_EQ(InputBoxKey(box, {kEsc}), BoxOutcome::kCancelled);
}

TEST(InputBox, DrawsTheBoxCentredWithThePromptAndField) {
  // The width is the prompt's length + m + 6: two frame cells, two inner blanks, a colon and a
  // blank. The left column is (80 - width) / 2, rounded down. "Enter name to confirm" has 21
  // characters, so the width is 43, the left column 18 and the field starts at 18 + 2 + 21 + 2 =
  // 43.
  const struct {
    const char* prompt;
    std::uint8_t m;
    int left, right, field;
  } cases[] = {
      {"Name", 16, 27, 52, 35},
      {"Filename", 8, 29, 50, 41},
      {"Enter name to confirm", 16, 18, 60, 43},
      {"Find Player", 16, 23, 55, 38},
      {"Goto level", 2, 31, 48, 45},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    console.Type("ab").Keys({kBackspace, kEnter});
    console.RecordScreens(true);
    testing::RunInputBox(console, c.prompt, c.m);
    // The first recorded screen precedes any key and shows the field still blank; the second, read
    // further down, follows the 'a'.
    const Screen& first = console.shown().front();
    const Screen& screen = console.screen();
    const int width = c.right - c.left + 1;
    EXPECT_EQ(first.TextAt(c.left, 12, width), "\xC9" + std::string(width - 2, '\xCD') + "\xBB") << c.prompt;
    EXPECT_EQ(first.TextAt(c.left, 13, width),
              "\xBA " + std::string(c.prompt) + ": " + std::string(c.m, ' ') + " \xBA")
        << c.prompt;
    EXPECT_EQ(first.TextAt(c.left, 14, width), "\xC8" + std::string(width - 2, '\xCD') + "\xBC") << c.prompt;
    EXPECT_EQ(first.At(c.left - 1 < 1 ? 1 : c.left - 1, 13).ch, ' ') << c.prompt;
    EXPECT_EQ(first.At(c.left, 13).colour, kBrightWhite) << c.prompt;
    // After "ab" and Backspace the field shows "a" and a blank.
    EXPECT_EQ(screen.TextAt(c.field, 13, 2), "a ") << c.prompt;
    EXPECT_EQ(console.shown()[1].TextAt(c.field, 13, 1), "a") << c.prompt;
  }
}

}  // namespace
}  // namespace varnatek
