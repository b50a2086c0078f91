// Drawing the multiplayer view.
#include "views/multiplayer_view.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "exchange/ranking.h"
#include "times/ratings.h"
#include "times/time_text.h"

namespace varnatek {
namespace {

constexpr int kEntriesPerHalf = kPlayerCount / 2;
constexpr int kHeadingRow = 1;
constexpr int kHeadingColumn = 33;
// Rows 0 to 8 are drawn in yellow: the record rows and the first pinned players.
constexpr int kYellowRowCount = 9;

struct HalfColumns {
  int rank;
  int name;
  int time_end;
  int difference_end;
};
constexpr HalfColumns kHalves[2] = {{1, 4, 28, 38}, {40, 43, 68, 78}};

std::string LevelHeading(std::uint8_t level) {
  if (level == kInternalTotalSlot) return "INT";
  if (level == kOlpTotalSlot) return "OLP";
  return std::to_string(LevelNumber(level)) + (IsInternalLevel(level) ? " INT" : " OLP");
}

// "%2d": ranks run from 1 to 98.
std::string RankText(int rank) { return rank < 10 ? " " + std::to_string(rank) : std::to_string(rank); }

// A text that ends in end_column begins in end_column + 1 - length.
void PrintRightAligned(Screen& screen, int end_column, int row, std::string_view text) {
  screen.PrintAt(end_column + 1 - static_cast<int>(text.size()), row, text);
}

}  // namespace

void DrawMultiplayerView(Screen& screen, const Book& book, const ViewState& view) {
  const std::uint8_t level = book.CurrentLevel;
  const std::uint8_t preset = view.CurrentPreset;

  screen.SetColour(kBrightWhite);
  screen.PrintAt(kHeadingColumn, kHeadingRow, LevelHeading(level));

  // The record rows 0 and 1 are listed but neither get nor use up a rank.
  int rank = 1;
  const std::uint32_t leader_time = book.TimeTable[view.RankingOrder[0]][level];
  for (int entry = 0; entry < kPlayerCount; ++entry) {
    const int row = view.RankingOrder[entry];
    // The listed rows stand first in the order, so the first row skipped
    // here is followed by skipped rows only.
    if (RankingTime(book, row, level, preset) == 0) continue;
    const HalfColumns& columns = kHalves[entry / kEntriesPerHalf];
    const int screen_row = entry % kEntriesPerHalf + 1;
    const std::uint32_t time = book.TimeTable[row][level];

    screen.SetColour(row < kYellowRowCount ? kYellow : kBrightWhite);
    if (row >= kRecordRowCount) screen.PrintAt(columns.rank, screen_row, RankText(rank++));
    screen.PrintAt(columns.name, screen_row, NameText(book.PlayerNames[row]));

    screen.SetColour(kBrightWhite);
    PrintRightAligned(screen, columns.time_end, screen_row, FormatTime(time));

    // The leader's row shares the screen's first row with the heading.
    if (entry == 0) continue;
    const ResultCell cell = FormatResultCell(time, leader_time, level, book.RatingMode);
    if (cell.colour) screen.SetColour(*cell.colour);
    PrintRightAligned(screen, columns.difference_end, screen_row, RankingDifference(time, leader_time));
  }

  // On a terminal of fewer rows the heading stays and the ranking scrolls by
  // the keys this view has no use for (the loop moves the window for them).
  screen.PinRows({{kHeadingRow, kHeadingRow}});
  screen.SetFocus({});
  // A ranking of another level, preset or order is seen from its first place.
  std::array<std::uint8_t, 2 + kPlayerCount> ranking{level, preset};
  std::copy(view.RankingOrder.begin(), view.RankingOrder.end(), ranking.begin() + 2);
  screen.NameContent(ContentName("ranking", ranking));
}

}  // namespace varnatek
