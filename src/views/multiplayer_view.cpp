// The multiplayer view's totals, its ranking and its drawing.
#include "views/multiplayer_view.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "times/ratings.h"
#include "times/time_text.h"

namespace varnatek {
namespace {

// What a part total comes to when the row has no time in that part at all.
constexpr std::uint32_t kNoInternalTimes = kInternalLevelCount * kMissingTimePenalty;  // 9:00:00.00
constexpr std::uint32_t kNoOlpTimes = kOlpLevelCount * kMissingTimePenalty;            // 6:00:00.00

constexpr int kEntriesPerHalf = 50;
constexpr int kHeadingRow = 1;
constexpr int kHeadingColumn = 33;
// Rows 0 to 8 are drawn in yellow: the record rows and the first pinned players.
constexpr int kYellowRowCount = 9;
// A difference wider than this (an hour or more) does not fit beside the time.
constexpr std::size_t kWidestDifference = 9;
constexpr std::string_view kTooBad = "Too Bad!";

struct HalfColumns {
  int rank;
  int name;
  int time_end;
  int difference_end;
};
constexpr HalfColumns kHalves[2] = {{1, 4, 28, 38}, {40, 43, 68, 78}};

std::uint32_t PenalisedSum(const TimeRow& row, int first_slot, int slot_count) {
  std::uint32_t sum = 0;
  for (int slot = first_slot; slot < first_slot + slot_count; ++slot) {
    sum += row[slot] != 0 ? row[slot] : kMissingTimePenalty;
  }
  return sum;
}

// The level and the preset the view works on. Both are kept in range by the
// store file reader and the command loop; holding them to the tables here
// keeps any other caller from reading outside TimeTable or ShowPresets.
std::uint8_t ViewLevel(const Book& book) { return std::min(book.CurrentLevel, kLastLevel); }
std::uint8_t ViewPreset(const Session& session) {
  return std::min<std::uint8_t>(session.CurrentPreset, kPresetCount - 1);
}

// A row's ranking time: its time on the level when the preset shows it and
// it has one.
std::optional<std::uint32_t> RankingTime(const Book& book, int row, std::uint8_t level, std::uint8_t preset) {
  const std::uint32_t time = book.TimeTable[row][level];
  if (book.ShowPresets[preset][row] == 0 || time == 0) return std::nullopt;
  return time;
}

std::string LevelHeading(std::uint8_t level) {
  if (level == kInternalTotalSlot) return "INT";
  if (level == kOlpTotalSlot) return "OLP";
  if (level < kFirstOlpSlot) return std::to_string(level + 1) + " INT";
  return std::to_string(level - (kFirstOlpSlot - 1)) + " OLP";
}

// "%2d": ranks run from 1 to 98.
std::string RankText(int rank) { return rank < 10 ? " " + std::to_string(rank) : std::to_string(rank); }

// A text that ends in end_column begins in end_column + 1 - length.
void PrintRightAligned(Screen& screen, int end_column, int row, std::string_view text) {
  screen.PrintAt(end_column + 1 - static_cast<int>(text.size()), row, text);
}

}  // namespace

void UpdateTotalSlots(Book& book) {
  for (TimeRow& row : book.TimeTable) {
    const std::uint32_t internal = PenalisedSum(row, 0, kInternalLevelCount);
    row[kInternalTotalSlot] = internal == kNoInternalTimes ? 0 : internal;
    const std::uint32_t olp = PenalisedSum(row, kFirstOlpSlot, kOlpLevelCount);
    row[kOlpTotalSlot] = olp == kNoOlpTimes ? 0 : olp;
  }
}

void BuildRankingOrder(const Book& book, Session& session) {
  const std::uint8_t level = ViewLevel(book);
  const std::uint8_t preset = ViewPreset(session);
  std::array<std::optional<std::uint32_t>, kPlayerCount> times;
  for (int row = 0; row < kPlayerCount; ++row) times[row] = RankingTime(book, row, level, preset);

  // Having no ranking time counts as slower than every time; the stable sort
  // keeps row order among equal times and among the rows without one.
  auto& order = session.RankingOrder;
  std::iota(order.begin(), order.end(), std::uint8_t{0});
  std::stable_sort(order.begin(), order.end(), [&times](std::uint8_t a, std::uint8_t b) {
    if (!times[a]) return false;
    return !times[b] || *times[a] < *times[b];
  });
}

void DrawMultiplayerView(Screen& screen, Book& book, Session& session) {
  const std::uint8_t level = ViewLevel(book);
  const std::uint8_t preset = ViewPreset(session);
  if (level >= kLevelCount) UpdateTotalSlots(book);
  BuildRankingOrder(book, session);

  screen.SetColour(kBrightWhite);
  screen.PrintAt(kHeadingColumn, kHeadingRow, LevelHeading(level));

  // The record rows 0 and 1 are listed but neither get nor use up a rank.
  int rank = 1;
  const std::uint32_t leader_time = book.TimeTable[session.RankingOrder[0]][level];
  for (int entry = 0; entry < kPlayerCount; ++entry) {
    const int row = session.RankingOrder[entry];
    // The listed rows stand first in the order, so the first row skipped
    // here is followed by skipped rows only.
    if (!RankingTime(book, row, level, preset)) continue;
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
    const std::string_view difference =
        cell.difference.size() > kWidestDifference ? kTooBad : std::string_view(cell.difference);
    PrintRightAligned(screen, columns.difference_end, screen_row, difference);
  }
}

}  // namespace varnatek
