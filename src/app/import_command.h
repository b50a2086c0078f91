// varnatek import: the statistics file imported into the book and the book
// saved, as I and then Esc do in the full-screen program, with one line on
// standard output for every time that changed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/publish_command.h"
#include "book/book.h"
#include "book/change_tracker.h"

namespace varnatek {

class BookOpener;
struct OpenedBook;

// varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR], or
// with --publish OUT_DIR [--title TEXT] in place of --dry-run, or --watch in
// place of both --dry-run and --wait
struct ImportCommand {
  std::optional<std::string> stats;  // as typed; by default BOOK_DIR/../stats.txt
  bool dry_run = false;
  std::optional<int> wait_seconds;     // how long to wait for the lock
  bool watch = false;                  // import again after each settled change
  std::optional<std::string> publish;  // OUT_DIR as typed: the site published after the import
  std::optional<std::string> title;    // the site's title
  int refresh_seconds = 0;             // --refresh of the site's pages, 0 none
  bool sync = false;                   // with --watch: varnatek sync after each import that changed the book
  int sync_every = 60;                 // with --sync: seconds between syncs while the watch waits; 0 never
  std::optional<std::string> book_dir;
};

// The arguments after "import".
Parsed<ImportCommand> ParseImport(const std::vector<std::string>& arguments);

// On the book opened for writing (its lock taken, waited for as asked):
// imports and saves, then lets the lock go and publishes where asked, the
// book opened for reading through opener. Not for --watch, which opens the
// book for each import (RunImportWatch). Returns the exit status.
int RunImport(const ImportCommand& command, OpenedBook& opened, const BookOpener& opener,
              const Streams& streams);

// The statistics file the command reads, relative to where it was typed:
// --stats as typed, or the game's file beside the book directory dir.
std::filesystem::path StatisticsPath(const ImportCommand& command, const std::filesystem::path& dir);

// The site published into --publish's OUT_DIR from the book as last saved,
// opened for reading through the import's opener, as varnatek publish does
// it; its exit status.
int PublishAfterImport(const ImportCommand& command, const BookOpener& opener, const Streams& streams,
                       const PublishHooks& hooks = {});

// What one import did.
struct ImportOutcome {
  int status = 0;        // the exit status of varnatek import
  bool changed = false;  // the book was saved with changes
};

// What a caller may do around the steps of an import that write the book
// directory: finishing a save a kill cut short, and the save.
struct ImportHooks {
  // Asked before each of them; false stops the import there, nothing more
  // written.
  std::function<bool()> before_writing;
  // After the first, which leaves nothing half written; the save's own end
  // is the end of the import.
  std::function<void()> after_finishing;
};

// One import into a book opened for writing (its lock held): the statistics
// read, the book saved with its history when anything changed, and a line
// per changed time on the output stream. headed: the lines come after one of
// the import's time in the history's form.
ImportOutcome ImportOnce(OpenedBook& opened, const ImportCommand& command, const Streams& streams,
                         bool headed = false, const ImportHooks& hooks = {});

// One line per time that differs between the books, level by level, players
// followed through the ordering's moves: "4 INT\tAyla\tDNF\t59.06". What an
// import prints, and what a sync prints of what came in.
std::string ChangedTimes(const Book& before, const Book& after, const LoweredSlots& lowered = {});

}  // namespace varnatek
