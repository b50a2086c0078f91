// Record rows and the ordering of players.
#include "exchange/ordering.h"

#include <array>
#include <utility>

namespace varnatek {
namespace {

constexpr int kOrderingPasses = 100;

void LowerRecordSlot(std::uint32_t& record, std::uint32_t time) {
  if (time != 0 && record != 0 && time < record) record = time;
}

}  // namespace

std::uint32_t OrderingTotal(const TimeRow& row) { return PenalisedSum(row, kInternalLevels); }

void UpdateRecordRows(Book& book) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    for (int p = kRecordRowCount; p < kPlayerCount; ++p) {
      const std::uint32_t time = book.TimeTable[p][slot];
      LowerRecordSlot(book.TimeTable[0][slot], time);
      LowerRecordSlot(book.TimeTable[1][slot], time);
    }
  }
}

std::array<std::uint8_t, kPlayerCount> OrderPlayers(Book& book) {
  std::array<std::uint8_t, kPlayerCount> moves = RowsInOrder();
  std::array<std::uint32_t, kPlayerCount> totals{};
  for (int p = 0; p < kPlayerCount; ++p) totals[p] = OrderingTotal(book.TimeTable[p]);
  // A bubble sort from the bottom of the book upwards. Ninety rows need at
  // most 89 passes; the pair of rows 9 and 10 is never compared, which pins
  // rows 0 to 9, and a row whose total is 0 never wins a comparison, so no row
  // passes it.
  for (int pass = 0; pass < kOrderingPasses; ++pass) {
    for (int j = kPlayerCount - 1; j > kPinnedRowCount; --j) {
      if (totals[j] == 0 || totals[j] >= totals[j - 1]) continue;
      std::swap(totals[j], totals[j - 1]);
      std::swap(book.TimeTable[j], book.TimeTable[j - 1]);
      std::swap(book.PlayerNames[j], book.PlayerNames[j - 1]);
      std::swap(moves[j], moves[j - 1]);
    }
  }
  return moves;
}

}  // namespace varnatek
