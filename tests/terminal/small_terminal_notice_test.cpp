// The small-terminal notice lands centred on the terminal's own size, also
// where the terminal is larger than the screen in one direction.
#include "terminal/small_terminal_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace varnatek {
namespace {

// The terminal's row and column (0-based) of a text in the notice, and the
// text itself; -1 when the notice has no written cell there.
struct Placed {
  int row = -1;
  int column = -1;
  std::string text;
};

// The run of written cells on the screen's nth row that has any, placed on the terminal.
Placed NthLine(const Screen& screen, ScreenOrigin origin, int n) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    Placed line;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (cell == Cell{}) continue;
      EXPECT_EQ(cell.colour, kBrightWhite);
      if (line.column < 0) line = {origin.row + row - 1, origin.column + column - 1, ""};
      line.text.push_back(static_cast<char>(cell.ch));
    }
    if (line.column >= 0 && n-- == 0) return line;
  }
  return {};
}

TEST(SmallTerminalNotice, CentredOnTheTerminal) {
  const struct {
    int columns, rows;
    Placed first, second, third;
  } cases[] = {
      {80, 24, {10, 18, "Varnatek needs a terminal of at least 80x24."}, {11, 31, "This one is 80x24."},
       {12, 19, "Enlarge it to go on; Esc saves and leaves."}},
      // Wider or taller than the screen: still the middle of the terminal.
      {201, 30, {13, 78, "Varnatek needs a terminal of at least 80x24."}, {14, 91, "This one is 201x30."},
       {15, 79, "Enlarge it to go on; Esc saves and leaves."}},
      {60, 300, {148, 8, "Varnatek needs a terminal of at least 80x24."}, {149, 20, "This one is 60x300."},
       {150, 9, "Enlarge it to go on; Esc saves and leaves."}},
      // Cut to the width, trailing blank kept; the lines below the terminal left out.
      {9, 2, {0, 0, "Varnatek "}, {1, 0, "This one "}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Screen screen;
    screen.SetColour(kYellow);
    screen.PrintAt(1, 1, "left over");
    DrawSmallTerminalNotice(screen, c.columns, c.rows);
    const ScreenOrigin origin = NoticeOrigin(c.columns, c.rows);
    const Placed expected[] = {c.first, c.second, c.third};
    for (int i = 0; i < 3; ++i) {
      const Placed line = NthLine(screen, origin, i);
      EXPECT_EQ(line.row, expected[i].row) << i;
      EXPECT_EQ(line.column, expected[i].column) << i;
      EXPECT_EQ(line.text, expected[i].text) << i;
    }
  }
}

}  // namespace
}  // namespace varnatek
