// The show-preset editor driven through scripted keys: its cursor, its key
// table with the kinds of key, the preset switch and how it leaves.
#include "views/preset_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/modal_driver.h"
#include "support/scripted_console.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;

// 48 is also the character code of '0', and 83 on the next line that of 'S', so a key table that
// ignored the extended marker would take these keys for the preset digit and the show-all letter.
constexpr std::uint8_t kScanAltB = 48;
constexpr std::uint8_t kScanDelete = 83;

class PresetEditorTest : public ::testing::Test {
 protected:
  void Run(ScriptedConsole& console) { testing::RunPresetEditor(console, book_, view_); }

  // The book rows the preset shows.
  std::vector<int> ShownRows(int preset) const {
    // Any nonzero flag counts as shown, so 7 and 1 look alike here; a test that cares about the
    // stored byte has to check it directly.
    std::vector<int> rows;
    for (int p = 0; p < kPlayerCount; ++p) {
      if (book_.ShowPresets[preset][p] != 0) rows.push_back(p);
    }
    return rows;
  }

  // Rows come out ascending, as in ShownRows, so the two vectors compare directly whatever the
  // order of hidden. An empty list gives every row.
  std::vector<int> AllRowsBut(std::vector<int> hidden) const {
    std::vector<int> rows;
    for (int p = 0; p < kPlayerCount; ++p) {
      if (std::find(hidden.begin(), hidden.end(), p) == hidden.end()) rows.push_back(p);
    }
    return rows;
  }

  Book book_ = MakeDefaultBook();
  ViewState view_;
};

TEST_F(PresetEditorTest, DrawsEveryRowWithItsFlagAndTheCursorOnRowZero) {
  book_.ShowPresets[0][1] = 0;
  book_.ShowPresets[0][99] = 0;
  // The literal is split because a hex escape takes in every hex digit that follows: "\x01F" would
  // be read as one escape. The two bytes and 13 characters fill the limit of 15.
  SetName(book_.PlayerNames[50],
          "\xDB\x01"
          "Fifteen chars");  // names are bytes, 15 at most
  ScriptedConsole console({kEsc});
  console.RecordScreens(true);
  console.screen().PrintAt(75, 20, "junk");
  Run(console);

  // Esc is the only key, so there is one wait and one screen. ASSERT stops the test here, before
  // an empty list could be indexed.
  ASSERT_EQ(console.shown().size(), 1u);
  const Screen& screen = console.shown()[0];
  EXPECT_EQ(screen.TextAt(75, 20, 4), "    ") << "the editor starts on a cleared screen";

  EXPECT_EQ(screen.TextAt(1, 1, 9), "Player 1 ");
  EXPECT_EQ(screen.At(1, 1).colour, kYellow);
  EXPECT_EQ(screen.TextAt(30, 1, 4), "Show");
  EXPECT_EQ(screen.At(30, 1).colour, kLightGreen);
  EXPECT_EQ(screen.TextAt(30, 2, 4), "Hide");
  EXPECT_EQ(screen.At(30, 2).colour, kLightRed);
  EXPECT_EQ(screen.At(1, 2).colour, kBrightWhite);
  EXPECT_EQ(screen.TextAt(1, 50, 10), "Player 50 ");

  EXPECT_EQ(screen.TextAt(40, 1, 16),
            "\xDB\x01"
            "Fifteen chars ");
  EXPECT_EQ(screen.At(40, 1).colour, kBrightWhite);
  EXPECT_EQ(screen.TextAt(69, 1, 4), "Show");
  // The right half holds rows 50 to 99, so row 99 stands on screen row 99 - 50 + 1 = 50.
  EXPECT_EQ(screen.TextAt(40, 50, 10), "Player 100");
  EXPECT_EQ(screen.TextAt(69, 50, 4), "Hide");
}

TEST_F(PresetEditorTest, CursorStopsAtTheEdgesAndNeverWrapsBetweenHalves) {
  ScriptedConsole console;
  console.Extended(kScanUp).Extended(kScanLeft).Keys({kEnter});  // row 0: nothing to move to
  // 55 presses are six more than the 49 steps from row 0 to row 49, so a cursor that ran on into
  // the right half would end on another row.
  for (int i = 0; i < 55; ++i) console.Extended(kScanDown);
  console.Keys({kEnter});                                                                // row 49, not 50
  // Right adds 50, from 49 to 99; the second Right and the Down have nowhere to go.
  console.Extended(kScanRight).Extended(kScanRight).Extended(kScanDown).Keys({kEnter});  // row 99
  // Up gives 98, the first Left 48, and the second Left changes nothing.
  console.Extended(kScanUp).Extended(kScanLeft).Extended(kScanLeft).Keys({kEnter});      // row 48
  console.Keys({kEsc});
  Run(console);

  // Each Enter inverted a row that was shown, so the hidden rows record exactly where the cursor
  // stood at the four presses.
  EXPECT_EQ(ShownRows(0), AllRowsBut({0, 48, 49, 99}));
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(PresetEditorTest, EnterInTheRightHalfOnScreenRowThreeInvertsRow52) {
  ScriptedConsole console;
  // Right goes from row 0 to 50 and two Downs to 52, which is drawn as "Player 53" on screen row 3
  // because names and screen rows count from 1.
  console.Extended(kScanRight).Extended(kScanDown).Extended(kScanDown).Keys({kEnter, kEsc});
  console.RecordScreens(true);
  Run(console);

  EXPECT_EQ(ShownRows(0), AllRowsBut({52}));
  const Screen& last = console.shown().back();
  EXPECT_EQ(last.TextAt(40, 3, 9), "Player 53");
  EXPECT_EQ(last.At(40, 3).colour, kYellow);
  EXPECT_EQ(last.At(1, 3).colour, kBrightWhite);
  EXPECT_EQ(last.TextAt(69, 3, 4), "Hide");
  EXPECT_EQ(last.At(1, 1).colour, kBrightWhite) << "only the cursor row is yellow";
}

TEST_F(PresetEditorTest, WholePresetKeys) {
  const struct {
    const char* keys;
    std::vector<int> shown;
  } cases[] = {
      {"S", AllRowsBut({})}, {"s", AllRowsBut({})},  {"H", {}},        {"h", {}}, {"SI", {}}, {"Si", {}},
      {"H\r", {0}},          {"hI", AllRowsBut({})}, {"I", {0, 1, 3}},  // the flags below, inverted
      {"i\r", {1, 3}},
  };
  for (const auto& c : cases) {
    book_ = MakeDefaultBook();
    book_.ShowPresets[0].fill(1);
    book_.ShowPresets[0][0] = 0;
    book_.ShowPresets[0][1] = 0;
    book_.ShowPresets[0][2] = 7;  // a store file may hold any nonzero byte
    book_.ShowPresets[0][3] = 0;
    // Preset 1 starts hidden, so a show or invert that reached it would turn up as shown rows.
    book_.ShowPresets[1].fill(0);
    ScriptedConsole console;
    console.Type(c.keys).Keys({kEsc});
    Run(console);
    EXPECT_EQ(ShownRows(0), c.shown) << c.keys;
    EXPECT_TRUE(ShownRows(1).empty()) << c.keys << ": only the current preset changes";
    // After "S" a leftover 7 in row 2 would still pass as shown; this check requires the key to
    // store 0 or 1.
    for (std::uint8_t flag : book_.ShowPresets[0]) EXPECT_LE(flag, 1) << c.keys;
  }
}

TEST_F(PresetEditorTest, AnOddFlagByteShowsAndInvertsToHidden) {
  // Flipping a single bit or all bits of 0x80 would leave it nonzero and the row still shown, so
  // inverting has to go by zero or nonzero.
  book_.ShowPresets[0][0] = 0x80;
  ScriptedConsole console({kEnter, kEsc});
  console.RecordScreens(true);
  Run(console);
  EXPECT_EQ(console.shown().front().TextAt(30, 1, 4), "Show");
  EXPECT_EQ(book_.ShowPresets[0][0], 0);
}

TEST_F(PresetEditorTest, DigitSwitchesThePresetAndKeepsTheCursor) {
  book_.ShowPresets[3][5] = 0;
  ScriptedConsole console;
  console.Extended(kScanDown).Extended(kScanDown).Keys({'3', kEnter, kEsc});
  console.RecordScreens(true);
  Run(console);

  EXPECT_EQ(ShownRows(0), AllRowsBut({})) << "preset 0 is left alone";
  EXPECT_EQ(ShownRows(3), AllRowsBut({2, 5}));
  EXPECT_EQ(view_.CurrentPreset, 3);
  // The screen at the Enter wait: preset 3's flags, the cursor still on row 2.
  const Screen& after_digit = console.shown()[console.shown().size() - 2];
  EXPECT_EQ(after_digit.TextAt(30, 6, 4), "Hide");
  EXPECT_EQ(after_digit.TextAt(30, 3, 4), "Show");
  EXPECT_EQ(after_digit.At(1, 3).colour, kYellow);
}

TEST_F(PresetEditorTest, ExtendedKeysDoNotActAsTheLettersAndDigitsTheyShareCodesWith) {
  // Up is not H, PgUp is not I, Delete is not S, Alt with B is not 0.
  for (std::uint8_t scan : {kScanUp, kScanPgUp, kScanDelete, kScanAltB}) {
    book_ = MakeDefaultBook();
    book_.ShowPresets[4][7] = 0;
    view_.CurrentPreset = 4;
    ScriptedConsole console;
    console.Extended(scan).Keys({kEsc});
    Run(console);
    EXPECT_EQ(ShownRows(4), AllRowsBut({7})) << int{scan};
    EXPECT_EQ(view_.CurrentPreset, 4) << int{scan};
  }
}

TEST_F(PresetEditorTest, EscOfEitherKindEndsAtOnce) {
  for (bool extended : {false, true}) {
    ScriptedConsole console;
    if (extended) {
      console.Extended(kEsc);
    } else {
      console.Keys({kEsc});
    }
    console.Keys({kEnter});
    view_.CurrentPreset = 6;
    Run(console);
    EXPECT_EQ(console.keys_left(), 1u) << "no key is read after Esc";
    EXPECT_EQ(view_.CurrentPreset, 6);
    EXPECT_EQ(ShownRows(6), AllRowsBut({}));
  }
}

}  // namespace
}  // namespace varnatek
