// The multiplayer view: its total slots, its ranking order and what it draws
// where, checked cell by cell on a Screen.
#include "views/multiplayer_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "exchange/ranking.h"

namespace varnatek {
namespace {

class MultiplayerViewTest : public ::testing::Test {
 protected:
  // The loop's two steps: the total slots brought up to date when the view
  // shows one, then the draw.
  void Draw() {
    book_.MultiplayerMode = 1;
    UpdateShownTotalSlots(book_);
    DrawMultiplayerView(screen_, book_, RankShownLevel(book_, view_));
  }

  // The order of the ranking the view draws.
  std::vector<int> Order() const {
    const RankingOrder order = RankLevel(book_, book_.CurrentLevel, view_.CurrentPreset).order;
    return {order.begin(), order.end()};
  }

  // A whole row's text: the given columns from column 1, then blanks.
  static std::string Padded(std::string text) {
    text.resize(Screen::kColumns, ' ');
    return text;
  }

  // The text that ends in end_column of a row, length cells long.
  std::string EndingAt(int end_column, int row, int length) const {
    return screen_.TextAt(end_column + 1 - length, row, length);
  }

  Book book_ = MakeDefaultBook();
  ViewState view_;
  Screen screen_;
};

TEST_F(MultiplayerViewTest, TotalsAreUpdatedOnlyWhenATotalIsShown) {
  book_.TimeTable[4][0] = 1000;
  book_.TimeTable[4][kInternalTotalSlot] = 777;
  book_.CurrentLevel = 0;
  Draw();
  EXPECT_EQ(book_.TimeTable[4][kInternalTotalSlot], 777u);

  book_.TimeTable[9][1] = kMissingTimePenalty;  // comes to exactly the empty sum: not listed
  book_.CurrentLevel = kInternalTotalSlot;
  Draw();
  EXPECT_EQ(book_.TimeTable[4][kInternalTotalSlot], (kInternalLevelCount - 1) * kMissingTimePenalty + 1000);
  EXPECT_EQ(Order()[0], 4);
  EXPECT_EQ(Order()[1], 0) << "the other rows have no total and follow by index";
  EXPECT_EQ(screen_.TextAt(4, 1, 8), "Player 5");
  EXPECT_EQ(EndingAt(28, 1, 10), "8:50:10.00");
  EXPECT_EQ(screen_.RowText(2), std::string(80, ' '));
}

TEST_F(MultiplayerViewTest, HeadingNamesTheLevel) {
  const struct {
    std::uint8_t level;
    const char* heading;
  } cases[] = {{0, "1 INT "},
               {kFirstOlpSlot - 1, "54 INT"},
               {kFirstOlpSlot, "1 OLP "},
               {kLevelCount - 1, "36 OLP"},
               {kInternalTotalSlot, "INT   "},
               {kOlpTotalSlot, "OLP   "}};
  for (const auto& c : cases) {
    screen_ = Screen();
    book_.CurrentLevel = c.level;
    Draw();
    EXPECT_EQ(screen_.TextAt(33, 1, 6), c.heading) << int{c.level};
    EXPECT_EQ(screen_.At(33, 1).colour, kBrightWhite);
  }
}

TEST_F(MultiplayerViewTest, LevelWithoutAShownTimeShowsTheHeadingAlone) {
  book_.CurrentLevel = 12;
  book_.TimeTable[30][12] = 1500;
  book_.ShowPresets[0][30] = 0;
  book_.TimeTable[31][13] = 1500;  // a time on another level
  Draw();

  Screen expected;
  expected.SetColour(kBrightWhite);
  expected.PrintAt(33, 1, "13 INT");
  EXPECT_EQ(screen_, expected);
}

TEST_F(MultiplayerViewTest, RanksShownPlayersAndSkipsRecordRowsAndHiddenOnes) {
  const int level = 7;
  book_.CurrentLevel = level;
  book_.TimeTable[0][level] = 1000;  // the record row: first, with no rank
  book_.TimeTable[50][level] = 900;  // faster, but hidden
  book_.ShowPresets[0][50] = 0;
  book_.TimeTable[20][level] = 1200;
  book_.TimeTable[9][level] = 1500;  // equal times: by row index
  book_.TimeTable[8][level] = 1500;
  book_.TimeTable[3][level] = 1500;
  book_.ShowPresets[1][3] = 0;  // another preset does not matter
  // A name field without a terminator shows its first 15 bytes.
  std::fill(book_.PlayerNames[20].begin(), book_.PlayerNames[20].end(), '\xB1');
  Draw();

  const std::vector<int> head = {0, 20, 3, 8, 9, 1, 2, 4, 5, 6, 7, 10};
  const std::vector<int> order = Order();
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 12), head);
  // Five rows have a ranking time; the hidden row follows the 45 rows below it that have none.
  EXPECT_EQ(std::find(order.begin(), order.end(), 50) - order.begin(), 50);

  // Whole rows: the leader shares row 1 with the heading and has no difference.
  const std::string listed[] = {
      "   Player 1            10.00    8 INT",  " 1 " + std::string(15, '\xB1') + "     12.00    +02.00",
      " 2 Player 4            15.00    +05.00", " 3 Player 9            15.00    +05.00",
      " 4 Player 10           15.00    +05.00", "",
  };
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(screen_.RowText(row), Padded(listed[row - 1])) << row;

  EXPECT_EQ(screen_.At(4, 1).colour, kYellow);
  EXPECT_EQ(screen_.At(1, 2).colour, kBrightWhite);
  EXPECT_EQ(screen_.At(38, 2).colour, kGreen) << "120% of the leader";
  const struct {
    int screen_row;
    std::uint8_t colour;
  } rows[] = {{3, kYellow}, {4, kYellow}, {5, kBrightWhite}};
  for (const auto& r : rows) {
    EXPECT_EQ(screen_.At(1, r.screen_row).colour, r.colour);
    EXPECT_EQ(screen_.At(4, r.screen_row).colour, r.colour);
    EXPECT_EQ(screen_.At(28, r.screen_row).colour, kBrightWhite);
    EXPECT_EQ(screen_.At(38, r.screen_row).colour, kYellow) << "150% of the leader";
  }
}

TEST_F(MultiplayerViewTest, DifferenceIsColouredByTheRatingMode) {
  book_.TimeTable[2][0] = 1442;
  book_.TimeTable[3][0] = 1458;  // 101% of the leader; Good against level 1's thresholds
  book_.RatingMode = 0;
  Draw();
  EXPECT_EQ(screen_.At(38, 2).colour, kLightGreen);
  book_.RatingMode = 1;
  Draw();
  EXPECT_EQ(screen_.At(38, 2).colour, kYellow);
}

TEST_F(MultiplayerViewTest, DifferenceOfAnHourOrMoreIsTooBad) {
  book_.CurrentLevel = 60;
  book_.TimeTable[10][60] = 2000;
  book_.TimeTable[11][60] = 2000 + 359999;
  book_.TimeTable[12][60] = 2000 + 360000;
  Draw();

  EXPECT_EQ(EndingAt(38, 2, 10), " +59:59.99");
  EXPECT_EQ(EndingAt(28, 2, 10), "1:00:19.99");
  EXPECT_EQ(EndingAt(38, 3, 9), " Too Bad!");
  EXPECT_EQ(screen_.At(38, 3).colour, kLightBlue) << "the rating colour stays";
  EXPECT_EQ(EndingAt(28, 3, 10), "1:00:20.00");
}

TEST_F(MultiplayerViewTest, SixtyShownPlayersSpillIntoTheRightHalf) {
  const int level = kFirstOlpSlot;
  book_.CurrentLevel = level;
  for (int p = 10; p < 70; ++p) book_.TimeTable[p][level] = 1000 + 10 * (p - 10);
  Draw();

  EXPECT_EQ(screen_.TextAt(1, 50, 12), "50 Player 60");
  EXPECT_EQ(screen_.TextAt(40, 1, 12), "51 Player 61");
  EXPECT_EQ(screen_.At(43, 1).colour, kBrightWhite);
  EXPECT_EQ(EndingAt(68, 1, 7), "  15.00");
  EXPECT_EQ(EndingAt(78, 1, 8), "  +05.00");
  EXPECT_EQ(screen_.TextAt(40, 10, 12), "60 Player 70");
  EXPECT_EQ(EndingAt(78, 10, 8), "  +05.90");
  EXPECT_EQ(screen_.TextAt(40, 11, 41), std::string(41, ' '));
  EXPECT_EQ(screen_.At(79, 10).ch, ' ') << "nothing runs past the difference column";
}

TEST_F(MultiplayerViewTest, UsesTheCurrentPreset) {
  book_.TimeTable[40][0] = 1000;
  book_.TimeTable[41][0] = 2000;
  book_.ShowPresets[5][40] = 0;
  view_.CurrentPreset = 5;
  Draw();
  EXPECT_EQ(Order()[0], 41);
  EXPECT_EQ(screen_.TextAt(1, 1, 12), " 1 Player 42");
  EXPECT_EQ(screen_.RowText(2), std::string(80, ' '));
}

}  // namespace
}  // namespace varnatek
