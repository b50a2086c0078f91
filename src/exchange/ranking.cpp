// The total slots and the ranking order.
#include "exchange/ranking.h"

#include <algorithm>

namespace varnatek {

void UpdateTotalSlots(Book& book) {
  for (TimeRow& row : book.TimeTable) {
    const std::uint32_t internal = PenalisedSum(row, kInternalLevels);
    row[kInternalTotalSlot] = internal == EmptySum(kInternalLevels) ? 0 : internal;
    const std::uint32_t olp = PenalisedSum(row, kOlpLevels);
    row[kOlpTotalSlot] = olp == EmptySum(kOlpLevels) ? 0 : olp;
  }
}

std::uint32_t RankingTime(const Book& book, int row, std::uint8_t level, std::uint8_t preset) {
  return book.ShowPresets[preset][row] != 0 ? book.TimeTable[row][level] : 0;
}

std::array<std::uint8_t, kPlayerCount> OrderByRankingTime(
    const std::array<std::uint32_t, kPlayerCount>& times) {
  // Having no ranking time counts as slower than every time; the stable sort
  // keeps row order among equal times and among the rows without one.
  std::array<std::uint8_t, kPlayerCount> order = RowsInOrder();
  std::stable_sort(order.begin(), order.end(), [&times](std::uint8_t a, std::uint8_t b) {
    if (times[a] == 0) return false;
    return times[b] == 0 || times[a] < times[b];
  });
  return order;
}

void BuildRankingOrder(const Book& book, Session& session) {
  std::array<std::uint32_t, kPlayerCount> times;
  for (int row = 0; row < kPlayerCount; ++row)
    times[row] = RankingTime(book, row, book.CurrentLevel, session.CurrentPreset);
  session.RankingOrder = OrderByRankingTime(times);
}

void RankCurrentLevel(Book& book, Session& session) {
  if (book.CurrentLevel >= kLevelCount) UpdateTotalSlots(book);
  BuildRankingOrder(book, session);
}

}  // namespace varnatek
