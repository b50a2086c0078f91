#include "exchange/import.h"

#include "exchange/ordering.h"
#include "exchange/stats_import.h"

namespace varnatek {

bool ImportAndOrder(Book& book, const std::filesystem::path& dir, const std::function<void()>& poll) {
  const bool read = ImportStatistics(book, dir, poll);
  UpdateRecordRows(book);
  OrderPlayers(book);
  return read;
}

}  // namespace varnatek
