// Drawing the player view. Every field is blanked to its width, in the colour
// it is written in, before its text goes in, so nothing of a longer text of an
// earlier drawing stays beside a shorter one.
#include "views/player_view.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "times/level_text.h"
#include "times/ratings.h"
#include "times/time_text.h"
#include "views/rating_legend.h"

namespace varnatek {
namespace {

constexpr int kColumnStride = 17;

constexpr int kNameRow = 1;
constexpr int kNumberRow = 2;
constexpr int kFirstNameColumn = 11;
constexpr int kNameWidth = 16;

constexpr int kFirstLevelRow = 4;
constexpr int kLabelColumn = 1;
constexpr int kLevelLabelWidth = 6;

// Time fields end in columns 20, 37 and 54 and are 17 wide, except the first
// one on a level row, which starts after the level label (and still holds the
// longest time text, 14 characters).
constexpr int kFirstTimeEndColumn = 20;
constexpr int kTimeWidth = 17;
constexpr int kFirstLevelTimeWidth = kFirstTimeEndColumn - kLevelLabelWidth;

// A difference text keeps at most one column less than its field, so that a
// blank always parts it from its neighbour: the percentage on a level row,
// the third total on a total row.
constexpr int kDifferenceColumn = 60;
constexpr int kDifferenceWidth = 10;
constexpr int kPercentageColumn = 70;
constexpr int kPercentageWidth = 8;  // "32767%  "

// The total rows' difference field takes in the five blanks from column 55
// and ends in column 67, right of the third time field.
constexpr int kFirstTotalRow = 45;
constexpr int kTotalDifferenceColumn = 55;
constexpr int kTotalDifferenceEndColumn = 67;
constexpr int kTotalDifferenceWidth = kTotalDifferenceEndColumn - kTotalDifferenceColumn + 1;

constexpr int kTitleRow = 50;
constexpr std::string_view kTitle = "Varnatek V1.2I (0206041149) Press 'H' for help";

// In the order of ColumnTotals' rows.
struct TotalRow {
  std::string_view label;
  std::uint8_t rating_level;
};
constexpr std::array<TotalRow, kTotalRowCount> kTotalRows = {{
    {"Internal", kInternalTotalSlot},
    {"OLP", kOlpTotalSlot},
    {"Total", kGrandTotalLevel},
}};

// Blanks for clearing a field; no field is wider than the screen.
constexpr std::string_view kBlanks =
    "                                                                                ";

// Writes text from the field's first column and blanks the rest of it.
void WriteField(Screen& screen, int column, int row, int width, std::string_view text) {
  text = text.substr(0, width);
  screen.PrintAt(column, row, text);
  const int length = static_cast<int>(text.size());
  if (length < width && column + length <= Screen::kColumns)
    screen.PrintAt(column + length, row, kBlanks.substr(0, width - length));
}

// Writes text right-aligned in the field ending in end_column, blanks in
// front. Only leading blanks can be longer than a field, and they are dropped.
void WriteRightAligned(Screen& screen, int end_column, int row, int width, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(width)) text.remove_prefix(text.size() - width);
  const int length = static_cast<int>(text.size());
  if (length < width) screen.PrintAt(end_column + 1 - width, row, kBlanks.substr(0, width - length));
  screen.PrintAt(end_column + 1 - length, row, text);
}

// A difference of an hour or more can be longer than its field; it loses its
// smallest fields (the hundredths, then the seconds), truncated like every
// time, until one column of its field is left blank.
std::string_view FitDifference(std::string_view difference, int field_width) {
  const std::size_t width = field_width - 1;
  while (difference.size() > width) {
    const std::size_t last_field = difference.find_last_of(".:");
    if (last_field == std::string_view::npos) return difference.substr(0, width);
    difference = difference.substr(0, last_field);
  }
  return difference;
}

std::string PercentageText(std::int16_t percentage) { return std::to_string(percentage) + "%  "; }

int TimeEndColumn(int c) { return kFirstTimeEndColumn + kColumnStride * c; }

void DrawNames(Screen& screen, const Book& book) {
  for (int c = 0; c < kColumnCount; ++c) {
    const int player = book.ShownPlayers[c];
    const int field = kFirstNameColumn + kColumnStride * c;
    const std::string number = "(" + std::to_string(player + 1) + ")";
    const std::string_view name = NameText(book.PlayerNames[player]);
    screen.SetColour(c == book.ReferenceColumn ? kYellow : kBrightWhite);
    screen.PrintAt(field, kNameRow, kBlanks.substr(0, kNameWidth));
    screen.PrintAt(field + (kNameWidth - static_cast<int>(name.size())) / 2, kNameRow, name);
    screen.PrintAt(field, kNumberRow, kBlanks.substr(0, kNameWidth));
    screen.PrintAt(field + (kNameWidth - static_cast<int>(number.size())) / 2, kNumberRow, number);
  }
}

void DrawLevelRows(Screen& screen, const Book& book) {
  const auto& cursor_times = book.TimeTable[CursorPlayer(book)];
  const auto& reference_times = book.TimeTable[book.ShownPlayers[book.ReferenceColumn]];
  for (int r = 0; r < kLevelRowsShown; ++r) {
    const int level = book.FirstRowLevel + r;
    const int row = kFirstLevelRow + r;
    const bool cursor_row = r == book.CursorRow;
    screen.SetColour(cursor_row ? kYellow : kBrightWhite);
    WriteField(screen, kLabelColumn, row, kLevelLabelWidth, LevelLabel(level));

    for (int c = 0; c < kColumnCount; ++c) {
      screen.SetColour(cursor_row && c == book.CursorColumn ? kYellow : kBrightWhite);
      WriteRightAligned(screen, TimeEndColumn(c), row, c == 0 ? kFirstLevelTimeWidth : kTimeWidth,
                        FormatTime(book.TimeTable[book.ShownPlayers[c]][level]));
    }

    const ResultCell cell = FormatResultCell(cursor_times[level], reference_times[level],
                                             static_cast<std::uint8_t>(level), book.RatingMode);
    // A cell without a colour (a time is missing) is written in the colour of
    // the row's last time cell, so the time cells must be drawn before it.
    if (cell.colour) screen.SetColour(*cell.colour);
    WriteField(screen, kDifferenceColumn, row, kDifferenceWidth,
               FitDifference(cell.difference, kDifferenceWidth));
    WriteField(screen, kPercentageColumn, row, kPercentageWidth,
               cell.percentage == 0 ? std::string(kBlanks.substr(0, 6)) : PercentageText(cell.percentage));
  }
}

void DrawTotalRows(Screen& screen, const Book& book, const ColumnTotals& totals) {
  for (int k = 0; k < static_cast<int>(kTotalRows.size()); ++k) {
    const TotalRow& total = kTotalRows[k];
    const int row = kFirstTotalRow + k;
    const std::array<std::uint32_t, kColumnCount>& sums = totals[k];

    for (int c = 0; c < kColumnCount; ++c) {
      screen.SetColour(c == book.CursorColumn ? kYellow : kBrightWhite);
      WriteRightAligned(screen, TimeEndColumn(c), row, kTimeWidth, "    " + FormatTime(sums[c]));
    }
    // After the totals, so that a long first total cannot cover the label.
    screen.SetColour(kBrightWhite);
    screen.PrintAt(kLabelColumn, row, total.label);

    const ResultCell cell = FormatResultCell(sums[book.CursorColumn], sums[book.ReferenceColumn],
                                             total.rating_level, book.RatingMode);
    if (cell.colour) screen.SetColour(*cell.colour);
    WriteRightAligned(screen, kTotalDifferenceEndColumn, row, kTotalDifferenceWidth,
                      FitDifference(cell.difference, kTotalDifferenceWidth));
    WriteField(screen, kPercentageColumn, row, kPercentageWidth, PercentageText(cell.percentage));
  }
}

}  // namespace

FieldEnd CursorTimeFieldEnd(const Book& book) {
  return {TimeEndColumn(book.CursorColumn), kFirstLevelRow + book.CursorRow};
}

void DrawPlayerView(Screen& screen, const Book& book, const ColumnTotals& totals) {
  screen.SetColour(kBrightWhite);
  DrawNames(screen, book);
  DrawLevelRows(screen, book);
  DrawTotalRows(screen, book, totals);
  screen.SetColour(kBrightWhite);
  screen.PrintAt(kLabelColumn, kTitleRow, kTitle);
  // Last, over anything a long percentage left in its columns.
  DrawRatingLegend(screen, book.RatingMode);

  // On a terminal of fewer rows: the names and the totals stay, the title
  // where it fits, and the level rows follow the cursor.
  const int last_total_row = kFirstTotalRow + static_cast<int>(kTotalRows.size()) - 1;
  screen.PinRows({{kNameRow, kNumberRow}, {kFirstTotalRow, last_total_row}, {kTitleRow, kTitleRow}});
  const int cursor_row = CursorTimeFieldEnd(book).row;
  screen.SetFocus({cursor_row, cursor_row});
  // Two level rows past the cursor, where the level rows go on, so that the
  // next level is seen before the cursor reaches it.
  constexpr int kScrollMargin = 2;
  const int last_level_row = kFirstLevelRow + kLevelRowsShown - 1;
  screen.SetContext({std::max(cursor_row - kScrollMargin, kFirstLevelRow),
                     std::min(cursor_row + kScrollMargin, last_level_row)});
  screen.NameContent(ContentName("player view"));
}

}  // namespace varnatek
