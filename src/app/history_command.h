// varnatek history: the entries of the book's history, filtered, for a
// person (aligned columns) or a program (CSV, JSON). Read-only and without
// the book's lock, like the export: it reads what the saves appended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace varnatek {

struct OpenedBook;

// varnatek history [--player NAME] [--level N] [--since DATE] [--format text|csv|json] [BOOK_DIR]
struct HistoryCommand {
  std::optional<std::string> player;
  std::optional<int> level;          // a level slot, 0 to 89
  std::optional<std::string> since;  // YYYY-MM-DD as typed, a real date
  enum class Format { kText, kCsv, kJson } format = Format::kText;
  std::optional<std::string> book_dir;
};

// The arguments after "history".
Parsed<HistoryCommand> ParseHistoryArguments(const std::vector<std::string>& arguments);

// Prints the entries of the opened book directory's varnatek.log that pass every
// filter given, oldest first, to the output stream. --player takes an entry
// whose name is the one given (the name the player had when the entry was
// made) and a rename from or to it; --level the time entries of that level;
// --since those made on that local day or later. Returns the exit status: 0
// done (also when nothing matched or there is no history yet), 1 the output
// could not be written, 2 not done (no book, a --since that is not a date, a
// history that cannot be read), with one line on the error stream.
int RunHistory(const HistoryCommand& command, const OpenedBook& opened, const Streams& streams);

}  // namespace varnatek
