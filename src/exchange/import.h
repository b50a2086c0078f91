// The import as I in either view does it, and `varnatek import` too: the
// statistics merged into the book, then the record rows, then the order of
// the players.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "book/book.h"
#include "exchange/stats_import.h"

namespace varnatek {

// What an import came to: what reading the file gave, and how the ordering
// moved the rows (moved[i] is the row, before it, of the player now in row i).
struct ImportResult {
  StatisticsRead read;
  std::array<std::uint8_t, kPlayerCount> moved = RowsInOrder();
};

// All three steps every time: the record rows and the order also when the
// statistics file cannot be read. poll is called while the statistics are
// read (see ImportStatistics).
ImportResult ImportAndOrder(Book& book, const std::filesystem::path& statistics_file,
                            const std::function<void()>& poll = {});

}  // namespace varnatek
