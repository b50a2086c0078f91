// The import as I in either view does it, and `varnatek import` too: the
// statistics merged into the book, then the record rows, then the order of
// the players.
#pragma once

#include <filesystem>
#include <functional>

#include "book/book.h"
#include "exchange/stats_import.h"

namespace varnatek {

// All three steps every time: the record rows and the order also when the
// statistics file cannot be read. poll is called while the statistics are
// read (see ImportStatistics). What reading the file came to.
StatisticsRead ImportAndOrder(Book& book, const std::filesystem::path& statistics_file,
                              const std::function<void()>& poll = {});

}  // namespace varnatek
