// The rating legend in both modes, and the colour it leaves in effect.
#include "views/rating_legend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace varnatek {
namespace {

// One expected legend row; text spans six columns, including those the legend leaves untouched,
// which read as blanks.
struct LegendLine {
  int row;
  const char* text;  // columns 75 to 80
  std::uint8_t colour;
};

// Text alone can't tell a written blank from an untouched cell, so the colour is checked from
// first_column through 79, padding included, and column 80 must equal a default Cell. The array
// reference makes the compiler insist on exactly six lines.
void ExpectLegend(const Screen& screen, const LegendLine (&lines)[6], int first_column) {
  for (const auto& line : lines) {
    EXPECT_EQ(screen.TextAt(75, line.row, 6), line.text) << "row " << line.row;
    for (int column = first_column; column <= 79; ++column) {
      EXPECT_EQ(screen.At(column, line.row).colour, line.colour)
          << "row " << line.row << ", column " << column;
    }
    EXPECT_EQ(screen.At(80, line.row), Cell{}) << "row " << line.row;
  }
}

TEST(DrawRatingLegend, ReferenceModeShowsClassNamesFromColumn76) {
  Screen screen;
  DrawRatingLegend(screen, 1);
  const LegendLine lines[6] = {{4, " WCls ", 10}, {5, " Pro  ", 2}, {6, " Good ", 14},
                               {7, " OK   ", 12}, {8, " Beg  ", 3}, {9, " Lame ", 9}};
  ExpectLegend(screen, lines, 76);
  EXPECT_EQ(screen.At(75, 4), Cell{});
  // 9 is the colour of the last row, which stays in effect after the call.
  EXPECT_EQ(screen.colour(), 9);
}

TEST(DrawRatingLegend, PercentageModeShowsBoundsFromColumn75) {
  Screen screen;
  DrawRatingLegend(screen, 0);
  // The bounds are five characters wide and start in column 75, one column further left than the
  // class names.
  const LegendLine lines[6] = {{4, "-110% ", 10}, {5, "-125% ", 2}, {6, "-150% ", 14},
                               {7, "-175% ", 12}, {8, "-200% ", 3}, {9, "201%- ", 9}};
  ExpectLegend(screen, lines, 75);
  EXPECT_EQ(screen.colour(), 9);
}

TEST(DrawRatingLegend, WritesNothingOutsideItsSixRows) {
  Screen screen;
  DrawRatingLegend(screen, 0);
  // Rows 3 and 10 border the legend's rows 4 to 9, where a row offset wrong by one would show.
  for (int row : {3, 10}) EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
  for (int row = 4; row <= 9; ++row) EXPECT_EQ(screen.TextAt(1, row, 74), std::string(74, ' ')) << row;
}

}  // namespace
}  // namespace varnatek
