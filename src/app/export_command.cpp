// varnatek export: its options, usage and help, and its runner, a thin front
// on the exchange's CSV and JSON writers.
#include "app/export_command.h"

#include "app/book_opener.h"
#include "book/script_form.h"

namespace varnatek {
namespace {

constexpr std::string_view kExportUsage =
    "Usage: varnatek export [--format csv|json] [--level N | --totals] [--all] [BOOK_DIR]\n";
constexpr std::string_view kExportHelp =
    "\n"
    "Writes the book in BOOK_DIR (by default the current directory) to standard\n"
    "output, as it was last saved: it takes no lock, never reads the recovery\n"
    "journal and writes no file, so it may run while the program is open.\n"
    "\n"
    "CSV (RFC 4180, CRLF, UTF-8, a header row): one row per player in use (a\n"
    "name other than \"Player N\" or a time), in row order: row, name, the 90\n"
    "levels' times in hundredths (empty for none), the internal, OLP and total\n"
    "sums (10:00.00 for each missing time). JSON: the form's version (1), the\n"
    "program, the levels (number, label) and the players (row, name, times with\n"
    "null for none, internal, olp, total).\n"
    "\n"
    "  --format csv|json   the form (default csv)\n"
    "  --level N           the ranking of level N (1 to 90; 55 to 90 are OLP 1 to\n"
    "                      36) of every player with a time there, as the\n"
    "                      multiplayer view ranks it: rank (none for the record\n"
    "                      rows 1 and 2), row, name, time, difference to the\n"
    "                      first in hundredths (empty or null for the first)\n"
    "  --totals            the internal and the OLP total rankings, the same way\n"
    "  --all               every one of the 100 rows, also those not in use (in a\n"
    "                      ranking: those without a time there, after the rest)\n"
    "  -h, --help          show this text\n"
    "\n"
    "Exit status: 0 done; 1 a write failed, and its line says which (standard\n"
    "output); 2 not done (an argument, no book, a store file that cannot be\n"
    "read).\n";

enum ExportOptionCode : int {
  kFormatCode = kFirstLongCode,
  kLevelCode,
  kTotalsCode,
  kAllCode,
};

}  // namespace

Parsed<ExportCommand> ParseExport(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"format", true, kFormatCode},
                                            {"level", true, kLevelCode},
                                            {"totals", false, kTotalsCode},
                                            {"all", false, kAllCode},
                                            {"help", false, kHelpCode}};
  ExportCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (code == kFormatCode) {
      if (value == "csv")
        command.format = ExportFormat::kCsv;
      else if (value == "json")
        command.format = ExportFormat::kJson;
      else
        return BadValue("--format", "csv or json", value, kExportUsage);
    }
    if (code == kLevelCode) {
      command.level = ParseScriptLevel(value);
      if (!command.level) return BadValue("--level", kLevelWants, value, kExportUsage);
    }
    if (code == kTotalsCode) command.totals = true;
    if (code == kAllCode) command.all = true;
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kExportUsage, kExportHelp, take, operands))
    return std::visit([](auto& outcome) -> Parsed<ExportCommand> { return outcome; }, *done);
  if (command.level && command.totals)
    return UsageError{"--level and --totals do not go together", std::string(kExportUsage)};
  if (ParseFailure failure = TakeOperands(operands, kExportUsage, {&command.book_dir})) return *failure;
  return command;
}

int RunExport(const ExportCommand& command, const OpenedBook& opened, const Streams& streams) {
  const Book& book = *opened.book;
  const ExportRows rows = command.all ? ExportRows::kAll : ExportRows::kInUse;
  std::string text;
  if (command.level)
    text = ExportLevelRanking(book, *command.level, command.format, rows, kVersionText);
  else if (command.totals)
    text = ExportTotalRankings(book, command.format, rows, kVersionText);
  else
    text = ExportPlayers(book, command.format, rows, kVersionText);
  return WriteOutput(text, streams);
}

}  // namespace varnatek
