// The import as I in either view does it, and `varnatek import` too: the
// statistics merged into the book, then the record rows, then the order of
// the players.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "book/book.h"
#include "book/change_tracker.h"
#include "exchange/stats_import.h"

namespace varnatek {

// What an import came to: what reading the file gave, which record-row
// slots took another player's time (their final time came from the lowering,
// not from the file), and how the ordering moved the rows (moved[i] is the
// row, before it, of the player now in row i).
struct ImportResult {
  StatisticsRead read;
  LoweredSlots lowered{};
  std::array<std::uint8_t, kPlayerCount> moved = RowsInOrder();
};

// The record rows lowered to the other players' best times (UpdateRecordRows),
// and the level slots whose time that set: a time the statistics file gave a
// record row of the same name stays the file's unless a better one lowers it.
LoweredSlots LowerRecordRows(Book& book);

// All three steps every time: the record rows and the order also when the
// statistics file cannot be read. poll is called while the statistics are
// read (see ImportStatistics).
ImportResult ImportAndOrder(Book& book, const std::filesystem::path& statistics_file,
                            const std::function<void()>& poll = {});

}  // namespace varnatek
