// The import as the full-screen program would do it on a start, I and Esc:
// the book read (and its total slots brought up to date where the view on
// screen would), the statistics imported and the players ordered, the total
// slots again, and the book saved by the same writer, so that the store file
// comes out byte for byte the same. Every refusal comes before the book is
// written.
#include "app/import_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/book_directory.h"
#include "book/change_tracker.h"
#include "book/history.h"
#include "book/journal.h"
#include "book/player_match.h"
#include "book/script_form.h"
#include "book/store_file.h"
#include "exchange/import.h"
#include "exchange/ranking.h"

namespace varnatek {
namespace {

// One line per time that differs between the books, level by level, players
// followed through the ordering's moves: "4 INT\tAyla\tDNF\t59.06".
std::string ChangedTimes(const Book& before, const Book& after) {
  const PlayerMatch match = MatchPlayers(before, after);
  std::string lines;
  for (int level = 0; level < kLevelCount; ++level)
    for (int row = 0; row < kPlayerCount; ++row) {
      const std::uint32_t old_time = before.TimeTable[match.before_row[row]][level];
      const std::uint32_t new_time = after.TimeTable[row][level];
      if (old_time == new_time) continue;
      lines += ScriptLevel(level) + '\t' + ScriptName(after.PlayerNames[row]) + '\t' + ScriptTime(old_time) +
               '\t' + ScriptTime(new_time) + '\n';
    }
  return lines;
}

struct StatisticsSource {
  std::filesystem::path file;  // absolute, or relative to the book directory
  std::string shown;           // as the user would name it from where the command was typed
};

// --stats is relative to where the command was typed, so it is made absolute
// before the book directory is entered.
StatisticsSource FindStatistics(const ImportCommand& command) {
  if (command.stats) {
    std::error_code error;  // no current directory: the name as typed, which then cannot be read
    const std::filesystem::path file = std::filesystem::absolute(*command.stats, error);
    return {error ? std::filesystem::path(*command.stats) : file, *command.stats};
  }
  const std::filesystem::path file = StatisticsFile(".");
  return {file, (command.book_dir ? std::filesystem::path(*command.book_dir) / file : file)
                    .lexically_normal()
                    .string()};
}

int NotDone(const std::string& why) {
  PrintError(why);
  return kNotDoneStatus;
}

}  // namespace

int RunImport(const ImportCommand& command) {
  const StatisticsSource statistics = FindStatistics(command);
  if (auto why = EnterBookDirectory(command.book_dir, true)) return NotDone(*why);

  std::string refusal;
  const BookLock lock = TakeBookLock(command.wait_seconds.value_or(0), refusal);
  if (!lock.held()) return NotDone(refusal);
  if (!command.dry_run) lock.RemoveLeftoverTemporaryFiles(".");
  const auto before = std::make_unique<Book>();
  if (!LoadBook(*before, refusal)) return NotDone(refusal);
  int status = kDoneStatus;
  // The entries of a save cut short between the store file and the history.
  if (!command.dry_run)
    if (const std::optional<WriteError> error = CommitHistoryPending(".")) {
      PrintError(WriteErrorText(*error));
      status = kWriteFailedStatus;
    }
  // The session the journal holds has changes the store file lacks; only the
  // program can offer to take it up.
  if (NameExists(kJournalFileName))
    return NotDone(std::string("a recovery journal (") + kJournalFileName +
                   ") waits beside the book: start varnatek to take it up or drop it");

  // The store file as I and Esc leave it: the screen brings the total slots
  // up to date before it draws, so once before the import and once after.
  const auto after = std::make_unique<Book>(*before);
  UpdateShownTotalSlots(*after);
  const ImportResult result = ImportAndOrder(*after, statistics.file);
  const StatisticsRead& read = result.read;
  if (!read.opened) return NotDone("cannot read " + statistics.shown + ": " + read.why_not);
  if (!read.has_line_ends && read.sections > 0)
    return NotDone("cannot import " + statistics.shown + ": its lines do not end with LF or CR LF");
  if (read.sections == 0)
    return NotDone("no level found in " + statistics.shown +
                   ": no line after the first 8 begins with \"Level\"");
  UpdateShownTotalSlots(*after);

  // Nothing changed: the store file, its time and the backup stay. The save
  // is the one at Esc, with the history.
  if (!command.dry_run && *after != *before) {
    ChangeTracker tracker(*before);
    tracker.AfterCommand(ChangeCause::kImport, *after, result.moved);
    const BookSave save =
        SaveBookWithHistory(".", *after, tracker.Entries(*before, *after, HistoryTimeNow()));
    if (save.store.book_error) {
      PrintError(WriteErrorText(*save.store.book_error));
      return kWriteFailedStatus;
    }
    // The book is written; only its backup or its history could not be kept.
    for (const std::optional<WriteError>& error : {save.store.backup_error, save.history_error}) {
      if (!error) continue;
      PrintError(WriteErrorText(*error));
      status = kWriteFailedStatus;
    }
  }
  const std::string lines = ChangedTimes(*before, *after);
  if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() || std::fflush(stdout) != 0) {
    PrintError(std::string("cannot write standard output: ") + std::strerror(errno));
    return kWriteFailedStatus;
  }
  return status;
}

}  // namespace varnatek
