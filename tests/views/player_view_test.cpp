// The player view's cells and colours for small books.
#include "views/player_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exchange/ranking.h"

namespace varnatek {
namespace {

std::string Blanks(int n) { return std::string(n, ' '); }

// A screen full of '#' in light grey: whatever the view does not write stays.
Screen FilledScreen() {
  Screen screen;
  for (int row = 1; row <= Screen::kRows; ++row) screen.PrintAt(1, row, std::string(80, '#'));
  return screen;
}

Screen Drawn(const Book& book) {
  Screen screen;
  DrawPlayerView(screen, book, TotalColumns(book));
  return screen;
}

void ExpectColour(const Screen& screen, int first, int last, int row, std::uint8_t colour) {
  for (int column = first; column <= last; ++column) {
    EXPECT_EQ(screen.At(column, row).colour, colour) << "row " << row << ", column " << column;
  }
}

// Forty level rows run from 4 to 43, row 44 is left alone, and the three totals follow. A level's
// row is kLevelRow0 plus its distance from FirstRowLevel.
constexpr int kLevelRow0 = 4;
constexpr int kInternalRow = 45;
constexpr int kOlpRow = 46;
constexpr int kTotalRow = 47;

// Whole rows, column 1 to 80; '#' is what the view left as it was.
TEST(DrawPlayerView, DefaultBookOnAFilledScreen) {
  Screen screen = FilledScreen();
  DrawPlayerView(screen, MakeDefaultBook(), TotalColumns(MakeDefaultBook()));

  const struct {
    int row;
    std::string text;
  } rows[] = {
      {1, "##########    Player 1    #    Player 2    #    Player 3    ####################"},
      {2, "##########      (1)       #      (2)       #      (3)       ####################"},
      {3, "################################################################################"},
      {4, " 1 INT         DNF              DNF              DNF  #####   --          -110%#"},
      {9, " 6 INT         DNF              DNF              DNF  #####   --          201%-#"},
      {10, " 7 INT         DNF              DNF              DNF  #####   --             ###"},
      {43, "40 INT         DNF              DNF              DNF  #####   --             ###"},
      {44, "################################################################################"},
      // Compared with itself: every total is equal to the reference's.
      {45, "Internal  9:00:00.00       9:00:00.00       9:00:00.00       +00.00##100%    ###"},
      {46, "OLP       6:00:00.00       6:00:00.00       6:00:00.00       +00.00##100%    ###"},
      {47, "Total    15:00:00.00      15:00:00.00      15:00:00.00       +00.00##100%    ###"},
      {48, "################################################################################"},
      {49, "################################################################################"},
      {50, "Varnatek V1.2I (0206041149) Press 'H' for help##################################"},
  };
  for (const auto& r : rows) EXPECT_EQ(screen.RowText(r.row), r.text) << "row " << r.row;
  ExpectColour(screen, 1, 46, 50, kBrightWhite);
  EXPECT_EQ(screen.colour(), kLightBlue);  // the legend's, drawn last
}

TEST(DrawPlayerView, ColoursOfNamesTimesAndLabels) {
  Book book = MakeDefaultBook();
  // The reference column highlights a name, the cursor column a time. They differ here so that a
  // mix-up of the two is noticed.
  book.ReferenceColumn = 1;
  book.CursorColumn = 2;
  book.CursorRow = 3;
  const Screen screen = Drawn(book);

  for (int row : {1, 2}) {
    ExpectColour(screen, 11, 26, row, kBrightWhite);
    ExpectColour(screen, 28, 43, row, kYellow);  // the reference column, blanks included
    ExpectColour(screen, 45, 60, row, kBrightWhite);
  }
  // Cursor row 3 is screen row 4 + 3 = 7. Its label and its time in the cursor column are yellow,
  // and the check of the next row shows that the highlight does not spread down.
  const int cursor_row = kLevelRow0 + 3;
  ExpectColour(screen, 1, 6, cursor_row, kYellow);
  ExpectColour(screen, 7, 37, cursor_row, kBrightWhite);
  ExpectColour(screen, 38, 54, cursor_row, kYellow);
  ExpectColour(screen, 1, 54, cursor_row + 1, kBrightWhite);
  // Totals follow the cursor column on every total row; labels are white.
  for (int row : {kInternalRow, kOlpRow, kTotalRow}) {
    ExpectColour(screen, 1, 37, row, kBrightWhite);
    ExpectColour(screen, 38, 54, row, kYellow);
  }
}

// A cell without a colour takes the colour the row's last time cell left.
TEST(DrawPlayerView, MissingTimeCellTakesTheColourInEffect) {
  Book book = MakeDefaultBook();
  book.TimeTable[0][7] = 1442;  // the reference has a time, the cursor player none
  // Column 2 is the last time cell of a row, so on the cursor row its yellow is still in effect
  // when the comparison is written.
  book.CursorColumn = 2;
  book.CursorRow = 7;
  const Screen screen = Drawn(book);

  for (int r : {6, 7, 8}) {
    const int row = kLevelRow0 + r;
    EXPECT_EQ(screen.TextAt(60, row, 18), "   --   " + Blanks(10)) << r;
    ExpectColour(screen, 60, 77, row, r == 7 ? kYellow : kBrightWhite);
  }
  // With the cursor in the middle column, the third time is written after it in white, so the
  // yellow is gone even on the cursor row.
  book.CursorColumn = 1;
  const Screen screen2 = Drawn(book);
  ExpectColour(screen2, 60, 77, kLevelRow0 + 7, kBrightWhite);
}

TEST(DrawPlayerView, ComparisonCellsAgainstTheReference) {
  Book book = MakeDefaultBook();
  // The columns are positions in ShownPlayers, not rows of the book: cursor column 1 means
  // TimeTable[9] and reference column 0 means TimeTable[4].
  book.ShownPlayers = {4, 9, 2};
  book.CursorColumn = 1;
  book.ReferenceColumn = 0;
  auto& cursor = book.TimeTable[9];
  auto& reference = book.TimeTable[4];
  reference[10] = 1442, cursor[10] = 1441;  // faster: blinking, 99%
  reference[11] = 1442, cursor[11] = 2899;  // 201%
  reference[12] = 1442, cursor[12] = 14;    // 0%: no percentage shown
  reference[13] = 1442, cursor[13] = 1442;
  const Screen screen = Drawn(book);

  // The percentage starts at column 70: 2899 - 1442 is 1457, shown as +14.57, and 289900 / 1442
  // gives 201%. For 14 the percentage is cut to 0 and its field stays blank, though colour 15
  // still applies.
  const struct {
    int level;
    const char* time;  // the cursor player's
    const char* text;  // columns 60 to 77
    std::uint8_t colour;
  } rows[] = {
      {10, "  14.41", "  -00.01  99%     ", 31},
      {11, "  28.99", "  +14.57  201%    ", 9},
      {12, "  00.14", "  -14.28          ", 15},
      {13, "  14.42", "  +00.00  100%    ", 10},
  };
  for (const auto& r : rows) {
    const int row = kLevelRow0 + r.level;
    EXPECT_EQ(screen.TextAt(21, row, 17), Blanks(10) + r.time) << r.level;
    EXPECT_EQ(screen.TextAt(7, row, 14), Blanks(7) + "  14.42") << r.level;
    EXPECT_EQ(screen.TextAt(60, row, 18), r.text) << r.level;
    ExpectColour(screen, 60, 77, row, r.colour);
  }
}

TEST(DrawPlayerView, CursorColumnEqualToReferenceColumnComparesThePlayerWithItself) {
  Book book = MakeDefaultBook();
  book.CursorColumn = book.ReferenceColumn = 2;
  book.TimeTable[2][0] = 1442;
  book.TimeTable[2][60] = 7442;
  // Levels are shown from index 30 to 69, so the time at index 60 appears in screen row 34, while
  // the one at index 0 is off the screen and counts in the totals alone.
  book.FirstRowLevel = 30;
  const Screen screen = Drawn(book);
  for (int r = 0; r < kLevelRowsShown; ++r) {
    const int level = 30 + r;
    const bool has_time = level == 60;
    EXPECT_EQ(screen.TextAt(60, kLevelRow0 + r, 14), has_time ? "  +00.00  100%" : "   --   " + Blanks(6))
        << level;
  }
  // The totals show a difference even though most levels have no time, because the ten-minute
  // penalty fills the gaps. Columns 68 and 69 are left out of the colour check, since the view
  // does not write them.
  for (int row : {kInternalRow, kOlpRow, kTotalRow}) {
    EXPECT_EQ(screen.TextAt(55, row, 23), Blanks(5) + "  +00.00" + Blanks(2) + "100%  " + Blanks(2)) << row;
    ExpectColour(screen, 55, 67, row, kLightGreen);
    ExpectColour(screen, 70, 77, row, kLightGreen);
  }
}

TEST(DrawPlayerView, FirstRowLevelChoosesTheLevelsShown) {
  Book book = MakeDefaultBook();
  book.TimeTable[0][kFirstOlpSlot - 1] = 1442;  // internal level 54
  book.TimeTable[0][kFirstOlpSlot] = 7442;      // OLP level 1
  book.TimeTable[0][kLevelCount - 1] = 61442;   // OLP level 36
  book.FirstRowLevel = kLastFirstRowLevel;
  Screen screen = Drawn(book);
  const struct {
    int r;
    const char* label;
    const char* time;  // columns 7 to 20
  } rows[] = {
      {0, "51 INT", "         DNF  "}, {3, "54 INT", "         14.42"}, {4, " 1 OLP", "       1:14.42"},
      {5, " 2 OLP", "         DNF  "}, {39, "36 OLP", "      10:14.42"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(screen.TextAt(1, kLevelRow0 + row.r, 6), row.label);
    EXPECT_EQ(screen.TextAt(7, kLevelRow0 + row.r, 14), row.time) << row.label;
  }
  book.FirstRowLevel = 0;
  DrawPlayerView(screen, book, TotalColumns(book));
  for (int r = 0; r < kLevelRowsShown; ++r) {
    const std::string number = std::to_string(r + 1);
    EXPECT_EQ(screen.TextAt(1, kLevelRow0 + r, 6), Blanks(2 - number.size()) + number + " INT");
  }
}

TEST(DrawPlayerView, SamePlayerInTwoColumns) {
  Book book = MakeDefaultBook();
  book.ShownPlayers = {7, 3, 7};
  // Every third level gets its own time, up to 1000 + 39 * 997 = 39883 on the visible rows, so the
  // two columns are compared over missing times, seconds and minutes as well as totals.
  for (int level = 0; level < kLevelCount; level += 3) book.TimeTable[7][level] = 1000 + level * 997;
  const Screen screen = Drawn(book);
  for (int row = kLevelRow0; row <= kTotalRow; ++row) {
    if (row == 44) continue;
    // The first field has 14 cells and the third 17, but both end in the same layout, so their
    // last twelve cells are compared.
    EXPECT_EQ(screen.TextAt(9, row, 12), screen.TextAt(43, row, 12)) << row;
  }
  EXPECT_EQ(screen.TextAt(45, 1, 16), screen.TextAt(11, 1, 16));
  EXPECT_EQ(screen.TextAt(45, 2, 16), "      (8)       ");
  EXPECT_EQ(screen.TextAt(28, 2, 16), "      (4)       ");
}

TEST(DrawPlayerView, NamesAreCentredInTheirFields) {
  Book book = MakeDefaultBook();
  book.ShownPlayers = {0, 1, 99};
  SetName(book.PlayerNames[0], "Fifteen Letters");
  SetName(book.PlayerNames[1], "");
  book.PlayerNames[99].fill('Z');  // no terminator: its first 15 characters
  Screen screen = FilledScreen();
  DrawPlayerView(screen, book, TotalColumns(book));
  EXPECT_EQ(screen.TextAt(11, 1, 16), "Fifteen Letters ");
  EXPECT_EQ(screen.TextAt(28, 1, 16), Blanks(16));
  EXPECT_EQ(screen.TextAt(28, 2, 16), "      (2)       ");
  EXPECT_EQ(screen.TextAt(44, 1, 18), "#" + std::string(15, 'Z') + " #");
  EXPECT_EQ(screen.TextAt(44, 2, 18), "#     (100)      #");
}

// Every field is blanked before it is written: a short text drawn over a long
// one of the drawing before leaves nothing of it.
TEST(DrawPlayerView, ShorterTextsCoverLongerOnes) {
  Book book = MakeDefaultBook();
  SetName(book.PlayerNames[1], "Fifteen Letters");
  book.CursorColumn = 1;
  book.TimeTable[0][20] = 100;
  book.TimeTable[1][20] = 4294967295u;  // "+11930:27", "32767%  "
  book.TimeTable[0][21] = 100;
  book.TimeTable[1][21] = 359999;  // "+59:58.99"
  Screen screen;
  DrawPlayerView(screen, book, TotalColumns(book));
  // Whole rows 1, 24 and 25, column 1 to 80.
  EXPECT_EQ(screen.RowText(1), "              Player 1     Fifteen Letters      Player 3                        ");
  EXPECT_EQ(screen.RowText(24), "21 INT         01.00   11930:27:52.95            DNF       +11930:27 32767%     ");
  EXPECT_EQ(screen.RowText(25), "22 INT         01.00         59:59.99            DNF       +59:58.99 32767%     ");

  SetName(book.PlayerNames[1], "Al");
  book.TimeTable[1][20] = 1500;
  book.TimeTable[1][21] = 0;
  DrawPlayerView(screen, book, TotalColumns(book));
  EXPECT_EQ(screen.RowText(1), "              Player 1            Al            Player 3                        ");
  EXPECT_EQ(screen.RowText(24), "21 INT         01.00            15.00            DNF         +14.00  1500%      ");
  EXPECT_EQ(screen.RowText(25), "22 INT         01.00            DNF              DNF          --                ");
}

// A level difference of an hour or more loses its smallest fields until it
// fits nine columns, so that a blank still parts it from the percentage.
TEST(DrawPlayerView, LongLevelDifferencesAreShortened) {
  Book book = MakeDefaultBook();
  book.CursorColumn = 1;
  // Nine characters fit as they are: 359999 gives +59:59.99. One hundredth more, +1:00:00.00,
  // loses its hundredths. 36000000 is 100 hours, and +100:00:00 still has ten characters, so the
  // seconds go too. In the last case the percentage is cut to 0 and not shown.
  const struct {
    std::uint32_t time;
    std::uint32_t reference;
    const char* text;  // columns 60 to 77
  } cases[] = {
      {361441, 1442, "+59:59.99 25065%  "},        {361442, 1442, "+1:00:00  25065%  "},
      {36001442, 1442, "+100:00   32767%  "},      {360001442, 1442, "+1000:00  32767%  "},
      {1442, 4294967295u, "-11930:27           "},
  };
  for (const auto& c : cases) {
    book.TimeTable[0][20] = c.reference;
    book.TimeTable[1][20] = c.time;
    const Screen screen = Drawn(book);
    EXPECT_EQ(screen.TextAt(60, 24, 18), std::string(c.text).substr(0, 18)) << c.time;
    EXPECT_EQ(screen.At(78, 24), Cell{}) << c.time;
  }
}

TEST(DrawPlayerView, LargeTotalsStayInTheirFields) {
  Book book = MakeDefaultBook();
  book.TimeTable[0][0] = 3600000000u;  // internal total 3603180000: 10008 hours
  book.TimeTable[1][0] = 3600000000u;
  // Against the third column's 3240000 the difference is 3599940000, or 9999:50:00.00; with its
  // sign that is fourteen characters for a field of thirteen.
  book.ReferenceColumn = 2;
  const Screen screen = Drawn(book);
  // The second total's leading blanks stop at its own field and keep off the
  // first total's last digit.
  EXPECT_EQ(screen.TextAt(1, kInternalRow, 8), "Internal");
  EXPECT_EQ(screen.TextAt(17, kInternalRow, 38), "0.00   10008:50:00.00" + Blanks(7) + "9:00:00.00");
  // The difference loses its hundredths and keeps a blank after the third total.
  EXPECT_EQ(screen.TextAt(54, kInternalRow, 24), "0  +9999:50:00  32767%  ");
}

TEST(DrawPlayerView, TheLegendCoversAPercentageThatReachesIt) {
  Book book = MakeDefaultBook();
  book.CursorColumn = 1;
  book.TimeTable[0][0] = 1442;
  // 144200 is 10000% of 1442, six characters from column 70 to 75. The legend starts at column 75
  // and is drawn later, so it replaces the percent sign and brings its own colour.
  book.TimeTable[1][0] = 144200;
  const Screen screen = Drawn(book);
  EXPECT_EQ(screen.TextAt(70, kLevelRow0, 10), "10000-110%");
  ExpectColour(screen, 70, 74, kLevelRow0, kLightBlue);
  ExpectColour(screen, 75, 79, kLevelRow0, kLightGreen);
}

TEST(DrawPlayerView, ReferenceModeRatesInternalLevelsAndTheInternalTotalByThresholds) {
  Book book = MakeDefaultBook();
  book.CursorColumn = 1;
  for (int level = kInternalLevels.first; level < kInternalLevels.end; ++level) {
    book.TimeTable[0][level] = 2000;
    book.TimeTable[1][level] = 4000;
  }
  book.TimeTable[0][50] = 4000;
  book.TimeTable[1][50] = 6000;  // level 51: 150%, yet Pro
  book.TimeTable[0][kFirstOlpSlot] = 1000;
  book.TimeTable[1][kFirstOlpSlot] = 1300;  // OLP level 1: 130% in both modes
  book.FirstRowLevel = kLastFirstRowLevel;

  // The internal totals are 53 * 2000 + 4000 = 110000 and 53 * 4000 + 6000 = 218000: 198% and
  // colour 3, yet below the first threshold of 255607, hence 10 in mode 1. The OLP totals differ
  // by 300 in over two million and the grand total is 104%; without thresholds they keep their
  // colour in both modes. The level1 field belongs to the first row shown, level 51.
  const struct {
    std::uint8_t mode;
    std::uint8_t level1, olp1, internal, olp, total;
    const char* legend_row4;
  } cases[] = {
      {0, 14, 14, 3, 10, 10, "-110%"},
      {1, 2, 14, 10, 10, 10, " WCls"},
  };
  for (const auto& c : cases) {
    book.RatingMode = c.mode;
    const Screen screen = Drawn(book);
    EXPECT_EQ(screen.At(60, kLevelRow0).colour, c.level1) << int{c.mode};
    EXPECT_EQ(screen.At(60, kLevelRow0 + 4).colour, c.olp1) << int{c.mode};
    EXPECT_EQ(screen.At(60, kInternalRow).colour, c.internal) << int{c.mode};
    EXPECT_EQ(screen.At(60, kOlpRow).colour, c.olp) << int{c.mode};
    EXPECT_EQ(screen.At(60, kTotalRow).colour, c.total) << int{c.mode};
    EXPECT_EQ(screen.TextAt(75, kLevelRow0, 5), c.legend_row4) << int{c.mode};
  }
}

}  // namespace
}  // namespace varnatek
