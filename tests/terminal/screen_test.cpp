// The screen the views draw into: where text lands, what Clear leaves, and
// the cursor flag.
#include "terminal/screen.h"

#include <gtest/gtest.h>

namespace varnatek {
namespace {

TEST(Screen, PrintAtClampsThePositionAndClipsAtColumn80) {
  Screen screen;
  screen.SetColour(kYellow);
  screen.PrintAt(0, 0, "ab");
  EXPECT_EQ(screen.TextAt(1, 1, 2), "ab");
  EXPECT_EQ(screen.At(1, 1).colour, kYellow);
  // Row 60 becomes 50; from column 79 only x and y fit, so z is dropped.
  screen.PrintAt(79, 60, "xyz");
  EXPECT_EQ(screen.TextAt(79, 50, 2), "xy");
  EXPECT_EQ(screen.RowText(49), std::string(80, ' '));
  screen.PrintAt(200, 3, "q");
  EXPECT_EQ(screen.At(80, 3).ch, 'q');
}

TEST(Screen, BytesGoInAsTheyAreAndClearBlanksEverything) {
  Screen screen;
  screen.SetColour(kBlinkingBrightWhite);
  // Control bytes take a cell each, filling columns 10 to 12.
  screen.PrintAt(10, 5, "\x01\xC9\x7F");
  EXPECT_EQ(screen.At(10, 5).ch, 0x01);
  EXPECT_EQ(screen.At(11, 5).ch, 0xC9);
  EXPECT_EQ(screen.At(12, 5).ch, 0x7F);
  EXPECT_EQ(screen.At(12, 5).colour, 31);
  screen.Clear();
  EXPECT_EQ(screen, Screen());
  EXPECT_EQ(screen.colour(), kBlinkingBrightWhite);  // the colour in effect survives a clear
}

TEST(Screen, CursorFlagOneHidesAnyOtherShows) {
  Screen screen;
  screen.SetCursorHidden(1);
  EXPECT_TRUE(screen.cursor_hidden());
  // Starting from hidden, this proves that 2 actively shows the cursor again.
  screen.SetCursorHidden(2);
  EXPECT_FALSE(screen.cursor_hidden());
}

}  // namespace
}  // namespace varnatek
