#include "exchange/import.h"

#include "exchange/ordering.h"

namespace varnatek {

StatisticsRead ImportAndOrder(Book& book, const std::filesystem::path& statistics_file,
                              const std::function<void()>& poll) {
  const StatisticsRead read = ImportStatisticsFile(book, statistics_file, poll);
  UpdateRecordRows(book);
  OrderPlayers(book);
  return read;
}

}  // namespace varnatek
