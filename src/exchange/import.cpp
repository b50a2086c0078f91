// The import's three steps in their one order: the statistics merged, the
// record rows lowered, the players ordered.
#include "exchange/import.h"

#include "exchange/ordering.h"

namespace varnatek {

LoweredSlots LowerRecordRows(Book& book) {
  const std::array<TimeRow, kRecordRowCount> merged = {book.TimeTable[0], book.TimeTable[1]};
  UpdateRecordRows(book);
  LoweredSlots lowered;
  for (int row = 0; row < kRecordRowCount; ++row)
    for (int level = 0; level < kLevelCount; ++level)
      lowered[row][level] = book.TimeTable[row][level] != merged[row][level];
  return lowered;
}

ImportResult ImportAndOrder(Book& book, const std::filesystem::path& statistics_file,
                            const std::function<void()>& poll) {
  ImportResult result;
  result.read = ImportStatisticsFile(book, statistics_file, poll);
  result.lowered = LowerRecordRows(book);
  result.moved = OrderPlayers(book);
  return result;
}

}  // namespace varnatek
