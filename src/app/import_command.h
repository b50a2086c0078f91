// varnatek import: the statistics file imported into the book and the book
// saved, as I and then Esc do in the full-screen program, with one line on
// standard output for every time that changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace varnatek {

// varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR]
struct ImportCommand {
  std::optional<std::string> stats;  // as typed; by default BOOK_DIR/../stats.txt
  bool dry_run = false;
  std::optional<int> wait_seconds;  // how long to wait for the lock
  std::optional<std::string> book_dir;
};

// The arguments after "import".
Parsed<ImportCommand> ParseImport(const std::vector<std::string>& arguments);

// Takes the book's lock (waiting as asked), imports and saves. Returns the
// exit status.
int RunImport(const ImportCommand& command, const Streams& streams);

// The subcommand: its arguments parsed, and run.
int ImportMain(const std::vector<std::string>& arguments, const Streams& streams);

}  // namespace varnatek
