// The window onto the screen on a terminal of fewer rows: what stays pinned,
// how the band follows the focus, the marks of hidden rows, and how the band
// moved from one frame to the next.
#include "terminal/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnatek {
namespace {

// The player view's needs: names and numbers, the totals, the title line,
// and the cursor row in focus.
ViewNeeds PlayerNeeds(int cursor_row) {
  Screen screen;
  screen.PinRows({{1, 2}, {45, 47}, {50, 50}});
  screen.SetFocus({cursor_row, cursor_row});
  return screen.needs();
}

ViewNeeds RankingNeeds() {
  Screen screen;
  screen.PinRows({{1, 1}});
  screen.LeaveScrollKeysFree(true);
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
  screen.SetFocus({12, 14});
  Window window;
  window.Move(WindowMove::kBottom, screen.needs(), 24);
  EXPECT_EQ(Shown(window.Fit(screen.needs(), 24)), Rows(12, 35));
  window.Move(WindowMove::kTop, screen.needs(), 24);
  EXPECT_EQ(Shown(window.Fit(screen.needs(), 24)), Rows(1, 24));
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
