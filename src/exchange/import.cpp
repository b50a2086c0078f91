// The import's three steps in their one order: the statistics merged, the
// record rows lowered, the players ordered.
#include "exchange/import.h"

#include "exchange/ordering.h"

namespace varnatek {

ImportResult ImportAndOrder(Book& book, const std::filesystem::path& statistics_file,
                            const std::function<void()>& poll) {
  ImportResult result;
  result.read = ImportStatisticsFile(book, statistics_file, poll);
  UpdateRecordRows(book);
  result.moved = OrderPlayers(book);
  return result;
}

}  // namespace varnatek
