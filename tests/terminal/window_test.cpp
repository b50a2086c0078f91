// The window onto the screen on a terminal of fewer rows: what stays pinned,
// how the band follows the focus, the marks of hidden rows, and how the band
// moved from one frame to the next.
#include "terminal/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnatek {
namespace {

// The player view's needs: names and numbers, the totals, the title line,
// the cursor row in focus and, with a margin, the level rows around it; its
// rows hold text down to the title.
ViewNeeds PlayerNeeds(int cursor_row, int margin = 0) {
  Screen screen;
  screen.PrintAt(1, 50, "title");
  screen.PinRows({{1, 2}, {45, 47}, {50, 50}});
  screen.SetFocus({cursor_row, cursor_row});
  if (margin > 0) screen.SetContext({std::max(cursor_row - margin, 4), std::min(cursor_row + margin, 43)});
  screen.NameContent(ContentName("player view"));
  return screen.needs();
}

// A ranking of ranked rows under its heading, named by its level.
ViewNeeds RankingNeeds(int ranked = 50, std::uint8_t level = 0) {
  Screen screen;
  for (int row = 1; row <= ranked; ++row) screen.PrintAt(1, row, "rank " + std::to_string(row));
  screen.PinRows({{1, 1}});
  const std::uint8_t what[] = {level};
  screen.NameContent(ContentName("ranking", what));
  return screen.needs();
}

std::vector<int> Shown(const WindowLayout& layout) {
  return {layout.shown.begin(), layout.shown.begin() + layout.rows};
}

std::vector<int> Rows(int first, int last, std::vector<int> before = {}, std::vector<int> after = {}) {
  for (int r = first; r <= last; ++r) before.push_back(r);
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

TEST(Window, PlayerViewKeepsItsPinnedRowsAndScrollsTheLevelsAsLittleAsItCan) {
  Window window;
  // The level rows scroll between the names (1, 2) and the totals (45 to 47)
  // with the title line (50): 18 rows of 24 for the band.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(4), 24)), Rows(3, 20, {1, 2}, {45, 46, 47, 50}));
  // Inside the band nothing moves.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(20), 24)), Rows(3, 20, {1, 2}, {45, 46, 47, 50}));
  // One below the band's last row: one row further.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(21), 24)), Rows(4, 21, {1, 2}, {45, 46, 47, 50}));
  // Back up to a row in view: still nothing.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(10), 24)), Rows(4, 21, {1, 2}, {45, 46, 47, 50}));
  // To the last level row, then the first: the band's edge reaches it.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(43), 24)), Rows(26, 43, {1, 2}, {45, 46, 47, 50}));
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(4), 24)), Rows(4, 21, {1, 2}, {45, 46, 47, 50}));
  // Another height keeps the band's first row where the focus allows.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(10), 30)), Rows(4, 27, {1, 2}, {45, 46, 47, 50}));
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(10), 24)), Rows(4, 21, {1, 2}, {45, 46, 47, 50}));
}

TEST(Window, TheBandIsOneRunOfTerminalRowsUnlessAPinnedRowStandsInside) {
  Window window;
  const WindowLayout top = window.Fit(PlayerNeeds(4), 24);
  EXPECT_EQ(top.band_top, 2);
  EXPECT_EQ(top.band_bottom, 19);
  // Rows 48 and 49 follow the totals in the rows the band runs over; a band
  // that reaches them is split by the totals.
  Screen screen;
  screen.PinRows({{1, 2}, {45, 47}, {50, 50}});
  screen.SetFocus({49, 49});
  const WindowLayout split = window.Fit(screen.needs(), 24);
  EXPECT_EQ(Shown(split), Rows(29, 50, {1, 2}));
  EXPECT_EQ(split.band_top, -1);
}

TEST(Window, PinnedRowsGiveWayLastFirstToAFocusThatNeedsTheRoom) {
  Screen screen;
  screen.PinRows({{1, 10}, {11, 20}, {50, 50}});
  screen.SetFocus({30, 34});
  Window window;
  // 24 rows: 5 for the focus leave 19 for pins, so row 20 and the title go.
  const WindowLayout layout = window.Fit(screen.needs(), 24);
  EXPECT_EQ(Shown(layout), Rows(30, 34, Rows(1, 19)));
  // A pinned row inside the focus costs nothing of its own.
  screen.SetFocus({19, 23});
  EXPECT_EQ(Shown(window.Fit(screen.needs(), 24)), Rows(1, 23, {}, {50}));
}

TEST(Window, ScrollKeysMoveTheBandByLinePageAndToTheEnds) {
  const ViewNeeds needs = RankingNeeds();
  Window window;
  struct Step {
    WindowMove move;
    int first_band_row;
  };
  // The heading stays; 23 rows of 49 scroll, so a page is 22.
  const Step steps[] = {
      {WindowMove::kLineUp, 2},    {WindowMove::kLineDown, 3},  {WindowMove::kPageDown, 25},
      {WindowMove::kPageDown, 28}, {WindowMove::kLineDown, 28}, {WindowMove::kPageUp, 6},
      {WindowMove::kPageUp, 2},    {WindowMove::kBottom, 28},   {WindowMove::kTop, 2},
  };
  for (const Step& step : steps) {
    window.Move(step.move, needs, 24);
    const WindowLayout layout = window.Fit(needs, 24);
    ASSERT_EQ(layout.shown[0], 1);
    EXPECT_EQ(layout.shown[1], step.first_band_row) << "after move " << static_cast<int>(step.move);
    EXPECT_EQ(layout.shown[23], step.first_band_row + 22);
  }
}

TEST(Window, AMoveByHandNeverTakesTheFocusOutOfView) {
  Screen screen;
  screen.PrintAt(1, 50, "the last row");
  screen.SetFocus({12, 14});
  Window window;
  window.Move(WindowMove::kBottom, screen.needs(), 24);
  EXPECT_EQ(Shown(window.Fit(screen.needs(), 24)), Rows(12, 35));
  window.Move(WindowMove::kTop, screen.needs(), 24);
  EXPECT_EQ(Shown(window.Fit(screen.needs(), 24)), Rows(1, 24));
}

TEST(Window, TheScrollMarginKeepsTwoLevelRowsBeyondTheCursorInView) {
  Window window;
  const std::vector<int> pins_above = {1, 2};
  const std::vector<int> pins_below = {45, 46, 47, 50};
  struct Step {
    int cursor_row;
    int first, last;  // the band
  };
  // Band 3..20 on 24 rows: the cursor moves the band once two rows beyond
  // it would leave it, and again only once it comes within two of the top.
  const Step steps[] = {
      {4, 3, 20},   {18, 3, 20},  {19, 4, 21},  {30, 15, 32}, {41, 26, 43},
      {43, 26, 43}, {28, 26, 43}, {27, 25, 42}, {6, 4, 21},   {4, 4, 21},
  };
  for (const Step& step : steps)
    EXPECT_EQ(Shown(window.Fit(PlayerNeeds(step.cursor_row, 2), 24)),
              Rows(step.first, step.last, pins_above, pins_below))
        << "cursor on row " << step.cursor_row;
  // Where the band cannot hold the margin, the cursor wins.
  Screen screen;
  screen.PrintAt(1, 50, "title");
  screen.SetFocus({40, 40});
  screen.SetContext({10, 43});
  EXPECT_EQ(Shown(window.Fit(screen.needs(), 24)), Rows(17, 40));
}

TEST(Window, OtherContentIsShownFromTheTopAndTheBandStopsAtTheLastRowOfContent) {
  Window window;
  // A full ranking at its end, then the same ranking drawn again: it stays.
  window.Fit(RankingNeeds(50), 24);
  window.Move(WindowMove::kBottom, RankingNeeds(50), 24);
  EXPECT_EQ(Shown(window.Fit(RankingNeeds(50), 24)), Rows(28, 50, {1}));
  EXPECT_EQ(Shown(window.Fit(RankingNeeds(50), 24)), Rows(28, 50, {1}));
  // Another level: from its first place.
  EXPECT_EQ(Shown(window.Fit(RankingNeeds(30, 1), 24)), Rows(2, 24, {1}));
  // Its end is its last ranked row at the terminal's bottom, not blank rows.
  window.Move(WindowMove::kBottom, RankingNeeds(30, 1), 24);
  EXPECT_EQ(Shown(window.Fit(RankingNeeds(30, 1), 24)), Rows(8, 30, {1}));
  window.Move(WindowMove::kPageDown, RankingNeeds(30, 1), 24);
  window.Move(WindowMove::kLineDown, RankingNeeds(30, 1), 24);
  EXPECT_EQ(Shown(window.Fit(RankingNeeds(30, 1), 24)), Rows(8, 30, {1}));
  // A ranking that fits does not scroll at all.
  window.Fit(RankingNeeds(5, 2), 24);
  window.Move(WindowMove::kBottom, RankingNeeds(5, 2), 24);
  EXPECT_EQ(Shown(window.Fit(RankingNeeds(5, 2), 24)), Rows(2, 24, {1}));
  // The player view after the ranking: from the top, then to its cursor.
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(4, 2), 24)), Rows(3, 20, {1, 2}, {45, 46, 47, 50}));
  window.Fit(RankingNeeds(50), 24);
  window.Move(WindowMove::kBottom, RankingNeeds(50), 24);
  window.Fit(RankingNeeds(50), 24);
  EXPECT_EQ(Shown(window.Fit(PlayerNeeds(30, 2), 24)), Rows(15, 32, {1, 2}, {45, 46, 47, 50}));
}

std::string MarksOf(const Screen& image, int rows) {
  std::string marks;
  for (int t = 1; t <= rows; ++t) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Cell& cell = image.At(c, t);
      if (cell.ch != kMarkAbove && cell.ch != kMarkBelow) continue;
      EXPECT_EQ(cell.colour, kMarkColour);
      marks += std::to_string(t) + ":" + std::to_string(c) + (cell.ch == kMarkAbove ? "^ " : "v ");
    }
  }
  return marks;
}

TEST(Window, MarksStandBesideHiddenContentOnBlankCellsOnly) {
  struct Case {
    const char* what;
    std::vector<int> text_rows;
    int focus;
    int full_row;  // a row with text in every column, or 0
    bool player_pins;
    std::string marks;  // terminal row:column and the arrow
  };
  const Case cases[] = {
      // Band 3..20. Row 30 is hidden between the band and the totals: the
      // band's last row takes the mark. Row 48, between two pinned rows,
      // marks the row above it.
      {"levels at the top", {1, 2, 5, 30, 45, 46, 47, 48, 50}, 4, 0, true, "20:80v 23:80v "},
      // Band 28..44 and 48: row 5 is hidden above the band's first row;
      // blank row 49 hidden below 48 needs no mark.
      {"levels at the bottom", {1, 2, 5, 30, 45, 46, 47, 48, 50}, 48, 0, true, "3:80^ "},
      // The band's side has no blank cell: the other side takes it.
      {"band side full", {1, 2, 5, 45, 46, 47, 50}, 48, 28, true, "2:80v "},
      // A last shown row without a blank cell: no mark rather than one over text.
      {"no blank cell", {30}, 1, 24, false, ""},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.SetColour(kBrightWhite);
    for (int row : c.text_rows) screen.PrintAt(1, row, std::string(79, 'x'));
    if (c.full_row != 0) screen.PrintAt(1, c.full_row, std::string(80, 'y'));
    if (c.player_pins) screen.PinRows({{1, 2}, {45, 47}, {50, 50}});
    screen.SetFocus({c.focus, c.focus});
    Window window;
    const WindowLayout layout = window.Fit(screen.needs(), 24);
    Screen image;
    ComposeWindow(screen, layout, image);
    EXPECT_EQ(MarksOf(image, 24), c.marks) << c.what;
    // Apart from the marks, each terminal row is its screen row.
    for (int t = 0; t < layout.rows; ++t) {
      for (int col = 1; col <= Screen::kColumns; ++col) {
        const Cell& cell = image.At(col, t + 1);
        if (cell.ch == kMarkAbove || cell.ch == kMarkBelow) continue;
        ASSERT_EQ(cell, screen.At(col, layout.shown[t])) << c.what << " row " << t + 1;
      }
    }
  }
}

TEST(Window, BandScrollIsTheShiftOfTheBandWhereTheRestStays) {
  Window window;
  const WindowLayout top = window.Fit(PlayerNeeds(4), 24);
  const WindowLayout one_down = window.Fit(PlayerNeeds(21), 24);
  EXPECT_EQ(BandScroll(top, one_down), (RowScroll{2, 19, 1}));
  EXPECT_EQ(BandScroll(one_down, top), (RowScroll{2, 19, -1}));
  EXPECT_EQ(BandScroll(top, top), std::nullopt);
  // A whole band or more: nothing stays to scroll.
  const WindowLayout far = window.Fit(PlayerNeeds(43), 24);
  EXPECT_EQ(BandScroll(top, far), std::nullopt);
  // Other pinned rows, or another height: no scroll.
  Window other;
  EXPECT_EQ(BandScroll(top, other.Fit(RankingNeeds(), 24)), std::nullopt);
  EXPECT_EQ(BandScroll(top, other.Fit(PlayerNeeds(4), 30)), std::nullopt);
}

}  // namespace
}  // namespace varnatek
