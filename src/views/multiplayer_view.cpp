// Drawing the multiplayer view.
#include "views/multiplayer_view.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "times/level_text.h"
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

// A difference too wide for its place: more than 9 characters, an hour or more.
constexpr std::size_t kWidestDifference = 9;
constexpr char kTooBad[] = "Too Bad!";

// "%2d": ranks run from 1 to 98.
std::string RankText(int rank) { return rank < 10 ? " " + std::to_string(rank) : std::to_string(rank); }

// The difference to the leader's time as the view writes it: the difference
// text, or "Too Bad!" for one too wide for its place.
std::string RankingDifference(std::uint32_t time, std::uint32_t leader_time) {
  std::string text = FormatDifference(time, leader_time);
  return text.size() > kWidestDifference ? kTooBad : text;
}

// A text that ends in end_column begins in end_column + 1 - length.
void PrintRightAligned(Screen& screen, int end_column, int row, std::string_view text) {
  screen.PrintAt(end_column + 1 - static_cast<int>(text.size()), row, text);
}

}  // namespace

void DrawMultiplayerView(Screen& screen, const Book& book, const Ranking& ranking) {
  const auto level = static_cast<std::uint8_t>(ranking.level);
  // The view ranks a preset's rows; a ranking of every row is named apart.
  const std::uint8_t preset = ranking.rows.value_or(kPresetCount);

  screen.SetColour(kBrightWhite);
  screen.PrintAt(kHeadingColumn, kHeadingRow, LevelHeading(level));

  const std::span<const RankingPlace> places = ranking.Listed();
  for (int entry = 0; entry < static_cast<int>(places.size()); ++entry) {
    const RankingPlace& place = places[entry];
    const HalfColumns& columns = kHalves[entry / kEntriesPerHalf];
    const int screen_row = entry % kEntriesPerHalf + 1;

    screen.SetColour(place.row < kYellowRowCount ? kYellow : kBrightWhite);
    if (place.rank) screen.PrintAt(columns.rank, screen_row, RankText(*place.rank));
    screen.PrintAt(columns.name, screen_row, NameText(book.PlayerNames[place.row]));

    screen.SetColour(kBrightWhite);
    PrintRightAligned(screen, columns.time_end, screen_row, FormatTime(place.time));

    // The leader's row shares the screen's first row with the heading.
    if (entry == 0) continue;
    const std::uint32_t leader_time = places[0].time;
    const ResultCell cell = FormatResultCell(place.time, leader_time, level, book.RatingMode);
    if (cell.colour) screen.SetColour(*cell.colour);
    PrintRightAligned(screen, columns.difference_end, screen_row, RankingDifference(place.time, leader_time));
  }

  // On a terminal of fewer rows the heading stays and the ranking scrolls by
  // the keys this view has no use for (the loop moves the window for them).
  screen.PinRows({{kHeadingRow, kHeadingRow}});
  screen.SetFocus({});
  // A ranking of another level, preset or order is seen from its first place.
  std::array<std::uint8_t, 2 + kPlayerCount> content{level, preset};
  std::copy(ranking.order.begin(), ranking.order.end(), content.begin() + 2);
  screen.NameContent(ContentName("ranking", content));
}

}  // namespace varnatek
