// varnatek export: the book, a level's ranking or the totals' rankings on
// standard output as CSV or JSON, read from the store file as last saved.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "exchange/export.h"

namespace varnatek {

struct OpenedBook;

// varnatek export [--format csv|json] [--level N | --totals] [--all] [BOOK_DIR]
struct ExportCommand {
  ExportFormat format = ExportFormat::kCsv;
  std::optional<int> level;  // a level slot, 0 to 89
  bool totals = false;
  bool all = false;  // every row, not only those in use
  std::optional<std::string> book_dir;
};

// The arguments after "export".
Parsed<ExportCommand> ParseExport(const std::vector<std::string>& arguments);

// On the book opened for reading: takes no lock, never reads the journal and
// writes no file, so that it can run beside a program that has the book
// open. Returns the exit status.
int RunExport(const ExportCommand& command, const OpenedBook& opened, const Streams& streams);

}  // namespace varnatek
