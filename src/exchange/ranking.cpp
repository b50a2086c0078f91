// The total slots and the ranking value.
#include "exchange/ranking.h"

#include <algorithm>

namespace varnatek {
namespace {

// The rows ordered by a ranking time each (0 for none): fastest first, equal
// times by row index, then every row without one by row index.
RankingOrder OrderByRankingTime(const std::array<std::uint32_t, kPlayerCount>& times) {
  // Having no ranking time counts as slower than every time; the stable sort
  // keeps row order among equal times and among the rows without one.
  RankingOrder order = RowsInOrder();
  std::stable_sort(order.begin(), order.end(), [&times](std::uint8_t a, std::uint8_t b) {
    if (times[a] == 0) return false;
    return times[b] == 0 || times[a] < times[b];
  });
  return order;
}

}  // namespace

std::uint32_t RankingTotal(const TimeRow& row, LevelRange range) {
  const std::uint32_t sum = PenalisedSum(row, range);
  return sum == EmptySum(range) ? 0 : sum;
}

void UpdateTotalSlots(Book& book) {
  for (TimeRow& row : book.TimeTable) {
    row[kInternalTotalSlot] = RankingTotal(row, kInternalLevels);
    row[kOlpTotalSlot] = RankingTotal(row, kOlpLevels);
  }
}

void UpdateShownTotalSlots(Book& book) {
  if (InMultiplayerMode(book) && book.CurrentLevel >= kLevelCount) UpdateTotalSlots(book);
}

std::uint32_t LevelTime(const Book& book, int row, int level) {
  const TimeRow& times = book.TimeTable[row];
  switch (level) {
    case kInternalTotalSlot:
      return RankingTotal(times, kInternalLevels);
    case kOlpTotalSlot:
      return RankingTotal(times, kOlpLevels);
    case kGrandTotalLevel:
      return RankingTotal(times, kAllLevels);
    default:
      return times[level];
  }
}

Ranking RankLevel(const Book& book, int level, RankedRows rows) {
  std::array<std::uint32_t, kPlayerCount> times;
  for (int row = 0; row < kPlayerCount; ++row)
    times[row] = !rows || book.ShowPresets[*rows][row] != 0 ? LevelTime(book, row, level) : 0;

  Ranking ranking;
  ranking.level = level;
  ranking.rows = rows;
  ranking.order = OrderByRankingTime(times);
  int rank = 1;
  for (const std::uint8_t row : ranking.order) {
    // The listed rows stand first in the order.
    if (times[row] == 0) break;
    RankingPlace& place = ranking.places[ranking.listed];
    place.row = row;
    place.time = times[row];
    if (row >= kRecordRowCount) place.rank = rank++;
    // The leader is the fastest, so no difference is below 0.
    if (ranking.listed > 0) place.difference = place.time - ranking.places[0].time;
    ++ranking.listed;
  }
  return ranking;
}

Ranking RankShownLevel(const Book& book, const ViewState& view) {
  return RankLevel(book, book.CurrentLevel, view.CurrentPreset);
}

ColumnTotals TotalColumns(const Book& book) {
  constexpr std::array<LevelRange, kTotalRowCount> kRanges = {kInternalLevels, kOlpLevels, kAllLevels};
  ColumnTotals totals{};
  for (int k = 0; k < kTotalRowCount; ++k)
    for (int c = 0; c < kColumnCount; ++c) totals[k][c] = PenalisedSum(book.TimeTable[book.ShownPlayers[c]], kRanges[k]);
  return totals;
}

}  // namespace varnatek
