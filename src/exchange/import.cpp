// The import's three steps in their one order: the statistics merged, the
// record rows lowered, the players ordered.
#include "exchange/import.h"

#include "exchange/ordering.h"
#include "exchange/ranking.h"

namespace varnatek {

std::optional<ImportProblem> ProblemOf(const StatisticsRead& read) {
  if (!read.opened) return ImportProblem{ImportFault::kUnreadable, read.why_not};
  if (!read.has_line_ends)
    return ImportProblem{ImportFault::kNoLineEnds, "its lines do not end with LF or CR LF"};
  if (read.sections == 0) return ImportProblem{ImportFault::kNoLevel, "no level found in it"};
  return std::nullopt;
}

std::string RefusalLine(const ImportProblem& problem, std::string_view shown) {
  const std::string file(shown);
  switch (problem.fault) {
    case ImportFault::kUnreadable:
      break;
    case ImportFault::kNoLineEnds:
      return "cannot import " + file + ": " + problem.reason;
    case ImportFault::kNoLevel:
      return "no level found in " + file + ": no line after the first " +
             std::to_string(kStatisticsPreambleLines) + " begins with \"Level\"";
  }
  return "cannot read " + file + ": " + problem.reason;
}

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
  result.read = ImportStatistics(book, statistics_file, poll);
  result.problem = ProblemOf(result.read);
  result.lowered = LowerRecordRows(book);
  result.moved = OrderPlayers(book);
  return result;
}

ImportResult ImportAsOnScreen(Book& book, const std::filesystem::path& statistics_file,
                              const std::function<void()>& poll) {
  UpdateShownTotalSlots(book);
  ImportResult result = ImportAndOrder(book, statistics_file, poll);
  UpdateShownTotalSlots(book);
  return result;
}

}  // namespace varnatek
