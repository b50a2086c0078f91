// varnatek import: its options, usage and help, and its runner. The import
// as the full-screen program would do it on a start, I and Esc: the book
// read (and its total slots brought up to date where the view on screen
// would), the statistics imported and the players ordered, the total slots
// again, and the book saved by the same writer, so that the store file comes
// out byte for byte the same. Every refusal comes before the book is
// written.
#include "app/import_command.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/book_opener.h"
#include "app/publish_command.h"
#include "book/book_save.h"
#include "book/change_tracker.h"
#include "book/history.h"
#include "book/player_match.h"
#include "book/script_form.h"
#include "book/store_file.h"
#include "exchange/book_merge.h"
#include "exchange/import.h"
#include "exchange/stats_import.h"

namespace varnatek {
namespace {

constexpr std::string_view kImportUsage =
    "Usage: varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR]\n"
    "       varnatek import [--stats FILE] [--wait SECONDS] --publish OUT_DIR\n"
    "                       [--title TEXT] [--refresh SECONDS] [BOOK_DIR]\n"
    "       varnatek import --watch [--stats FILE]\n"
    "                       [--publish OUT_DIR [--title TEXT] [--refresh SECONDS]]\n"
    "                       [--sync [--sync-every SECONDS]] [BOOK_DIR]\n";
constexpr std::string_view kImportHelp =
    "\n"
    "Imports the game's statistics file into the book in BOOK_DIR (by default the\n"
    "current directory) and saves it, as I and Esc do in the program: the times\n"
    "merged, a time of the record rows (1 and 2) lowered where another player's is\n"
    "better (an empty one stays empty), the players below row 10 ordered by their\n"
    "internal total; the old store file kept as varnatek.bak.\n"
    "When nothing changed, the store file is not written.\n"
    "\n"
    "Prints one line per time that changed, tab-separated: the level, the name,\n"
    "the old time and the new one (\"4 INT\tAyla\tDNF\t59.06\"); a record row\n"
    "that follows another player's better time ends its line with \"\trecord\".\n"
    "Nothing when nothing changed. Players are followed by name through the\n"
    "ordering.\n"
    "\n"
    "  --stats FILE      the statistics file, relative to where the command is\n"
    "                    typed (default BOOK_DIR/../stats.txt)\n"
    "  --dry-run         print the changes and write nothing\n"
    "  --wait SECONDS    wait up to SECONDS (0 to 86400) for a program that has\n"
    "                    the book open to leave it (default: refuse at once)\n"
    "  --watch           import at start and then each time the statistics file\n"
    "                    has changed and stayed still (300 ms; a last line cut\n"
    "                    short up to 2 s more), until a signal (TERM, INT, HUP)\n"
    "                    ends it; each block of lines is headed by the import's\n"
    "                    time. The book is locked only for each import: while a\n"
    "                    program has it open, or a recovery journal waits beside\n"
    "                    it, the watch says so once and imports when it is free\n"
    "  --publish OUT_DIR publish the site into OUT_DIR after the import, as\n"
    "                    varnatek publish does; with --watch after the first\n"
    "                    import and after each one that changed the book (a\n"
    "                    failed publish is told and the watch goes on)\n"
    "  --title TEXT      the site's title, with --publish\n"
    "  --refresh SECONDS every page of the site reloads itself every SECONDS (1\n"
    "                    to 86400), with --publish\n"
    "  --sync            with --watch: varnatek sync after the first import and\n"
    "                    after each one that changed the book (before the site\n"
    "                    is published), and every 60 s while the watch waits, so\n"
    "                    that the other keepers' runs come in\n"
    "  --sync-every SECONDS  the time between those syncs (0 to 86400; 0: only\n"
    "                    after an import)\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 done (whether or not anything changed); 1 a write failed,\n"
    "and its line says which: the book (the old store file then untouched), or,\n"
    "with the book saved, its backup, its history or standard output; 2 not\n"
    "done (an argument, no book, the book open in another program, a recovery\n"
    "journal waiting, a file that cannot be read, a statistics file without a\n"
    "level). With --watch: 0 when a signal ends it; 1 when the reader of\n"
    "standard output has gone (after the save and publish under way); 2 when it\n"
    "cannot start (an argument, no book, no directory to watch the statistics\n"
    "file in); a statistics file that cannot be read is told and watched on.\n";

enum ImportOptionCode : int {
  kStatsCode = kFirstLongCode,
  kDryRunCode,
  kWaitCode,
  kWatchCode,
  kPublishCode,
  kTitleCode,
  kRefreshCode,
  kSyncCode,
  kSyncEveryCode,
};

// The longest wait for the lock: a day.
constexpr int kMostWaitSeconds = 86400;

int NotDone(const Streams& streams, const std::string& why) {
  PrintError(streams.err, why);
  return kNotDoneStatus;
}

}  // namespace

// One line per time that differs between the books, level by level, players
// followed through the ordering's moves: "4 INT\tAyla\tDNF\t59.06"; a record
// row that follows another player's time says so in a last field:
// "2 INT\tWorld record\t1:50.00\t1:45.50\trecord".
std::string ChangedTimes(const Book& before, const Book& after, const LoweredSlots& lowered) {
  const PlayerMatch match = MatchPlayers(before, after);
  std::string lines;
  for (int level = 0; level < kLevelCount; ++level)
    for (int row = 0; row < kPlayerCount; ++row) {
      const std::uint32_t old_time = before.TimeTable[match.before_row[row]][level];
      const std::uint32_t new_time = after.TimeTable[row][level];
      if (old_time == new_time) continue;
      lines += ScriptLevel(level) + '\t' + ScriptName(after.PlayerNames[row]) + '\t' + ScriptTime(old_time) +
               '\t' + ScriptTime(new_time);
      if (row < kRecordRowCount && lowered[row][level]) {
        lines += '\t';
        lines += CauseWord(ChangeCause::kRecord);
      }
      lines += '\n';
    }
  return lines;
}

Parsed<ImportCommand> ParseImport(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {
      {"stats", true, kStatsCode},  {"dry-run", false, kDryRunCode},      {"wait", true, kWaitCode},
      {"watch", false, kWatchCode}, {"publish", true, kPublishCode},      {"title", true, kTitleCode},
      {"sync", false, kSyncCode},   {"sync-every", true, kSyncEveryCode}, {"refresh", true, kRefreshCode},
      {"help", false, kHelpCode}};
  bool every_given = false;
  ImportCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (code == kStatsCode) {
      if (value.empty()) return BadValue("--stats", "a file name", value, kImportUsage);
      command.stats = value;
    }
    if (code == kDryRunCode) command.dry_run = true;
    if (code == kWaitCode) {
      command.wait_seconds = ParseCount(value, kMostWaitSeconds);
      if (!command.wait_seconds) return BadValue("--wait", "seconds from 0 to 86400", value, kImportUsage);
    }
    if (code == kWatchCode) command.watch = true;
    if (code == kPublishCode) {
      if (value.empty()) return BadValue("--publish", "a directory name", value, kImportUsage);
      command.publish = value;
    }
    if (code == kTitleCode) command.title = value;
    if (code == kRefreshCode) {
      const std::optional<int> seconds = ParseRefreshSeconds(value);
      if (!seconds) return BadValue("--refresh", "seconds from 1 to 86400", value, kImportUsage);
      command.refresh_seconds = *seconds;
    }
    if (code == kSyncCode) command.sync = true;
    if (code == kSyncEveryCode) {
      const std::optional<int> every = ParseCount(value, kMostWaitSeconds);
      if (!every) return BadValue("--sync-every", "seconds from 0 to 86400", value, kImportUsage);
      command.sync_every = *every;
      every_given = true;
    }
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kImportUsage, kImportHelp, take, operands))
    return std::visit([](auto& outcome) -> Parsed<ImportCommand> { return outcome; }, *done);
  if (ParseFailure failure = TakeOperands(operands, kImportUsage, {&command.book_dir})) return *failure;
  const auto refuse = [](std::string why) { return UsageError{std::move(why), std::string(kImportUsage)}; };
  // A watch waits for the book as long as it takes, and writes every time.
  if (command.watch && command.dry_run) return refuse("--dry-run cannot be used with --watch");
  if (command.watch && command.wait_seconds) return refuse("--wait cannot be used with --watch");
  if (command.publish && command.dry_run) return refuse("--dry-run cannot be used with --publish");
  if (command.title && !command.publish) return refuse("--title needs --publish");
  if (command.refresh_seconds && !command.publish) return refuse("--refresh needs --publish");
  if (command.sync && !command.watch) return refuse("--sync needs --watch");
  if (every_given && !command.sync) return refuse("--sync-every needs --sync");
  return command;
}

int PublishAfterImport(const ImportCommand& command, const BookOpener& opener, const Streams& streams,
                       const PublishHooks& hooks) {
  const PublishCommand publish{.title = command.title,
                               .out_dir = *command.publish,
                               .book_dir = command.book_dir,
                               .refresh_seconds = command.refresh_seconds};
  return opener.ForUse(BookUse::kRead).WithBook(
      [&](const OpenedBook& opened) { return RunPublish(publish, opened, streams, hooks); });
}

std::filesystem::path StatisticsPath(const ImportCommand& command, const std::filesystem::path& dir) {
  return command.stats ? std::filesystem::path(*command.stats) : StatisticsFile(dir);
}

ImportOutcome ImportOnce(OpenedBook& opened, const ImportCommand& command, const Streams& streams,
                         bool headed, const ImportHooks& hooks) {
  const std::filesystem::path& dir = opened.dir;
  if (!command.dry_run) RemoveLeftoverTemporaryFiles(*opened.lock, dir);
  const Book& before = *opened.book;
  ImportOutcome outcome;
  int& status = outcome.status;
  const auto not_done = [&](const std::string& why) {
    status = NotDone(streams, why);
    return outcome;
  };
  // The entries of a save cut short between the store file and the history.
  BookOnDisk on_disk;
  if (!command.dry_run) {
    if (hooks.before_writing && !hooks.before_writing()) return outcome;
    StartedBookOnDisk started = StartBookOnDisk(dir, std::move(opened.stored_bytes));
    on_disk = std::move(started.on_disk);
    if (!started.finished_save) {
      PrintError(streams.err, WriteErrorText(started.finished_save.why_not()));
      status = kWriteFailedStatus;
    }
    if (hooks.after_finishing) hooks.after_finishing();
  }

  // --stats as typed, relative to where the command was typed; by default
  // the game's file beside the book directory.
  const std::filesystem::path statistics = StatisticsPath(command, dir);
  const std::string shown = command.stats ? *command.stats : ShownShortName(statistics);
  // The store file as I and Esc leave it.
  const auto after = std::make_unique<Book>(before);
  const ImportResult result = ImportAsOnScreen(*after, statistics);
  CheckViewStateInRange(*after, "after the import");
  if (result.problem) return not_done(RefusalLine(*result.problem, shown));

  // Nothing changed: the store file, its time and the backup stay. The save
  // is the one at Esc, with the history.
  const HistoryTime now = HistoryTimeNow();
  std::string unwritten_history;
  if (!command.dry_run && *after != before) {
    if (hooks.before_writing && !hooks.before_writing()) return outcome;
    ChangeTracker tracker(before);
    tracker.AfterCommand(ChangeCause::kImport, *after, result.moved, result.lowered);
    BookSave save =
        SaveBook(dir, *after, tracker.Entries(before, *after, now), on_disk, MergeChangedStoreFile);
    if (save.store.book_error) {
      PrintError(streams.err, WriteErrorText(*save.store.book_error));
      status = kWriteFailedStatus;
      return outcome;
    }
    outcome.changed = true;
    // The book is written; only its backup or its history could not be kept.
    if (save.store.backup_error)
      save.history_errors.insert(save.history_errors.begin(), *save.store.backup_error);
    for (const WriteError& error : save.history_errors) {
      PrintError(streams.err, WriteErrorText(error));
      status = kWriteFailedStatus;
    }
    unwritten_history = std::move(save.unwritten_lines);
  }
  std::string lines = ChangedTimes(before, *after, result.lowered);
  if (headed && !lines.empty()) lines.insert(0, ScriptWhen(now.when, now.utc_offset) + '\n');
  const int written = WriteOutput(lines, streams);
  // Last, so that they stand together where they can be copied.
  PrintUnwrittenHistory(streams.err, unwritten_history);
  if (written != kDoneStatus) status = written;
  return outcome;
}

int RunImport(const ImportCommand& command, OpenedBook& opened, const BookOpener& opener,
              const Streams& streams) {
  const int status = ImportOnce(opened, command, streams).status;
  if (!command.publish || status == kNotDoneStatus) return status;
  // The site shows the book as now saved; the lock is no longer needed.
  opened = OpenedBook();
  const int published = PublishAfterImport(command, opener, streams);
  return status != kDoneStatus ? status : published;
}

}  // namespace varnatek
