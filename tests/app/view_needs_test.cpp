// What each screen asks a terminal of fewer rows to keep in view, as the
// command loop leaves it at each key wait, and the scroll keys that the
// multiplayer view leaves free doing nothing there when the whole screen is
// in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_loop.h"
#include "book/store_file.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"
#include "terminal/centred_notice.h"
#include "terminal/key_decoder.h"
#include "terminal/window.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;
using testing::ScriptExhausted;
using testing::TempDir;

class ViewNeedsTest : public ::testing::Test {
 protected:
  // The screen at the key wait where the keys ran out.
  Screen LastWait(const std::vector<Key>& keys) {
    ScriptedConsole console;
    for (const Key& key : keys) key.extended ? console.Extended(key.code) : console.Keys({key.code});
    console.RecordScreens(true);
    Book book = MakeDefaultBook();
    ViewState view;
    EXPECT_THROW(RunCommandLoop(book, view, console, dir_.path()), ScriptExhausted);
    return console.shown().back();
  }
  TempDir dir_;
};

constexpr Key kDown{kScanDown, true};
constexpr Key kPgDn{kScanPgDn, true};

TEST_F(ViewNeedsTest, EachScreenKeepsWhatTheUserWorksOnInView) {
  const std::array<RowRange, ViewNeeds::kMaxPinned> player_pins = {{{1, 2}, {45, 47}, {50, 50}}};
  const std::array<RowRange, ViewNeeds::kMaxPinned> heading_pin = {{{1, 1}}};
  const std::array<RowRange, ViewNeeds::kMaxPinned> no_pins{};
  struct Case {
    const char* screen;
    std::vector<Key> keys;
    std::array<RowRange, ViewNeeds::kMaxPinned> pinned;
    RowRange focus;
  };
  const Case cases[] = {
      {"player view", {}, player_pins, {4, 4}},
      {"player view, cursor moved", {kDown, kDown}, player_pins, {6, 6}},
      {"player view, last level row", {kPgDn, kPgDn, kPgDn}, player_pins, {43, 43}},
      {"time entry", {kPgDn, kPgDn, {kEnter}, {'1'}}, player_pins, {43, 43}},
      {"name box", {{'n'}, {'a'}}, player_pins, {12, 14}},
      {"help, player view", {{'h'}}, no_pins, {1, 12}},
      {"multiplayer view", {{'m'}}, heading_pin, {}},
      {"help, multiplayer view", {{'m'}, {'h'}}, no_pins, {1, 7}},
      {"goto box over the multiplayer view", {{'m'}, {'g'}}, heading_pin, {12, 14}},
      {"preset editor", {{'a'}, kDown, kDown, kDown}, no_pins, {4, 4}},
      {"preset editor, right half", {{'a'}, {kScanRight, true}, kPgDn}, no_pins, {1, 1}},
  };
  for (const Case& c : cases) {
    const ViewNeeds needs = LastWait(c.keys).needs();
    EXPECT_EQ(needs.pinned, c.pinned) << c.screen;
    EXPECT_EQ(needs.focus, c.focus) << c.screen << ": focus " << needs.focus.first << "-" << needs.focus.last;
  }
}

TEST_F(ViewNeedsTest, ANoticeKeepsAllItsLinesInViewOnTwentyFourRows) {
  Screen screen;
  const std::string lines[] = {"one", "two", "three", "four"};
  DrawCentredNotice(screen, lines);
  Window window;
  // Fit works from what the notice asked of the screen, so the notice must be drawn first.
  const WindowLayout layout = window.Fit(screen.needs(), kSmallestWindowRows);
  Screen image;
  ComposeWindow(screen, layout, image);
  std::string shown;
  for (int row = 1; row <= layout.rows; ++row) {
    const std::string text = image.RowText(row);
    const auto first = text.find_first_not_of(' ');
    // Blank rows add nothing and the others are trimmed, so the result shows a lost, repeated or
    // misplaced line wherever the notice stands.
    if (first != std::string::npos) shown += text.substr(first, text.find_last_not_of(' ') + 1 - first) + "|";
  }
  EXPECT_EQ(shown, "one|two|three|four|");
}

// The keys the multiplayer view leaves free move a window; where the whole
// screen is in view they reach the view, and must change nothing there.
TEST_F(ViewNeedsTest, TheFreeScrollKeysDoNothingInTheMultiplayerView) {
  const auto run = [this](std::vector<Key> keys) {
    ScriptedConsole console;
    console.Keys({'m'});
    for (const Key& key : keys) key.extended ? console.Extended(key.code) : console.Keys({key.code});
    console.Keys({kEsc});
    Book book = MakeDefaultBook();
    book.TimeTable[12][0] = 4321;
    ViewState view;
    RunCommandLoop(book, view, console, dir_.path());
    return std::make_pair(EncodeStoreFile(book), console.screen());
  };
  const auto unmoved = run({});
  for (const std::uint8_t scan : {kScanUp, kScanDown, kScanPgUp, kScanPgDn, kScanHome, kScanEnd}) {
    const auto scrolled = run({{scan, true}, {scan, true}});
    EXPECT_EQ(scrolled.first, unmoved.first) << "scan code " << int(scan);
    EXPECT_TRUE(scrolled.second == unmoved.second) << "scan code " << int(scan);
  }
}

}  // namespace
}  // namespace varnatek
