// The import as I in either view does it, and `varnatek import` too: the
// statistics merged into the book, then the record rows, then the order of
// the players.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"
#include "book/change_tracker.h"
#include "exchange/stats_import.h"

namespace varnatek {

// What kept an import from taking the statistics file's levels, decided in
// the order I decides it: the file could not be read; its lines do not end
// with LF or CR LF (so no line is the game's, whatever pieces of them look
// like headers); no level section in it.
enum class ImportFault { kUnreadable, kNoLineEnds, kNoLevel };

struct ImportProblem {
  ImportFault fault = ImportFault::kUnreadable;
  // Why, as the screen tells it after the file's name at exit: the reason
  // it could not be read, "its lines do not end with LF or CR LF", or "no
  // level found in it".
  std::string reason;
  friend bool operator==(const ImportProblem&, const ImportProblem&) = default;
};

// The problem of a read, none when the file gave its levels.
std::optional<ImportProblem> ProblemOf(const StatisticsRead& read);

// The line varnatek import refuses with, the file named as shown (as typed,
// or its short name): "cannot read FILE: REASON", "cannot import FILE: its
// lines do not end with LF or CR LF", "no level found in FILE: no line after
// the first 8 begins with \"Level\"".
std::string RefusalLine(const ImportProblem& problem, std::string_view shown);

// What an import came to: what reading the file gave and its problem,
// which record-row slots took another player's time (their final time came
// from the lowering, not from the file), and how the ordering moved the rows
// (moved[i] is the row, before it, of the player now in row i).
struct ImportResult {
  StatisticsRead read;
  std::optional<ImportProblem> problem;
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

// The one import step of I on the screen and of varnatek import: the total
// slots as the screen has them when I is typed (it brings them up to date
// before it draws, UpdateShownTotalSlots), ImportAndOrder, and the total
// slots again as the screen's next drawing leaves them, so that the book
// saved after it is the one I and Esc save. The book changes also when the
// result has a problem (the record rows and the order); varnatek import then
// writes nothing.
ImportResult ImportAsOnScreen(Book& book, const std::filesystem::path& statistics_file,
                              const std::function<void()>& poll = {});

}  // namespace varnatek
