// The total slots and the ranking order.
#include "exchange/ranking.h"

#include <algorithm>

#include "times/time_text.h"

namespace varnatek {
namespace {

constexpr std::size_t kWidestDifference = 9;
constexpr char kTooBad[] = "Too Bad!";

}  // namespace

void UpdateTotalSlots(Book& book) {
  for (TimeRow& row : book.TimeTable) {
    const std::uint32_t internal = PenalisedSum(row, kInternalLevels);
    row[kInternalTotalSlot] = internal == EmptySum(kInternalLevels) ? 0 : internal;
    const std::uint32_t olp = PenalisedSum(row, kOlpLevels);
    row[kOlpTotalSlot] = olp == EmptySum(kOlpLevels) ? 0 : olp;
  }
}

void UpdateShownTotalSlots(Book& book) {
  if (InMultiplayerMode(book) && book.CurrentLevel >= kLevelCount) UpdateTotalSlots(book);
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

RankingOrder RankLevel(const Book& book, std::uint8_t level, std::uint8_t preset) {
  std::array<std::uint32_t, kPlayerCount> times;
  for (int row = 0; row < kPlayerCount; ++row) times[row] = RankingTime(book, row, level, preset);
  return OrderByRankingTime(times);
}

void RankCurrentLevel(Book& book, ViewState& view) {
  if (book.CurrentLevel >= kLevelCount) UpdateTotalSlots(book);
  view.RankingOrder = RankLevel(book, book.CurrentLevel, view.CurrentPreset);
}

std::string RankingDifference(std::uint32_t time, std::uint32_t leader_time) {
  std::string text = FormatDifference(time, leader_time);
  return text.size() > kWidestDifference ? kTooBad : text;
}

}  // namespace varnatek
