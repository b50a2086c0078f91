// The session on one book: the journal found and offered, the command loop
// run with the hooks that keep the journal in step, the save at Esc tried
// until it succeeds or the user leaves, and the failures told at exit.
#include "app/book_session.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <exception>

#include "app/book_opener.h"
#include "app/command_loop.h"
#include "app/messages.h"
#include "book/book_save.h"
#include "book/history.h"
#include "book/journal.h"
#include "book/store_file.h"
#include "exchange/book_merge.h"
#include "views/recovery_screen.h"

namespace varnatek {
namespace {

// The writes and reads that failed during the session, each (file and
// reason) once, for the lines at exit. Only a failed write makes the status 1.
class WriteFailures {
 public:
  void Add(const WriteError& error) { AddOnce(writes_, error); }
  void AddRead(const WriteError& error) { AddOnce(reads_, error); }
  bool empty() const { return writes_.empty(); }
  void AppendLines(std::vector<std::string>& lines) const {
    for (const WriteError& error : reads_)
      lines.push_back("cannot read " + ShownName(error.file) + ": " + error.reason);
    for (const WriteError& error : writes_) lines.push_back(WriteErrorText(error));
  }

 private:
  static void AddOnce(std::vector<WriteError>& errors, const WriteError& error) {
    if (std::find(errors.begin(), errors.end(), error) == errors.end()) errors.push_back(error);
  }
  std::vector<WriteError> writes_;
  std::vector<WriteError> reads_;
};

// What the loop's hooks do in a session on a book: the journal kept in step
// with the book after every key (and a bell for a journal write that failed),
// the failed writes kept for the lines at exit, the recovery choice, and the
// save at Esc.
class SessionHooks : public LoopHooks {
 public:
  SessionHooks(BookSession& session, Console& console, WriteFailures& failures)
      : session_(session), console_(console), failures_(failures) {}

  void AfterKey(const Book& book, ChangeCause cause, const RowMoves& moved,
                const LoweredSlots& lowered) override {
    if (!journal_) return;  // the recovery screen is still up
    session_.tracker().AfterCommand(cause, book, moved, lowered);
    journal_->Update(book);
    TakeJournalFailures();
  }
  void WriteFailed(const WriteError& error) override { failures_.Add(error); }
  void ReadFailed(const WriteError& error) override { failures_.AddRead(error); }
  void Recovered(RecoveryChoice choice, Book& book) override {
    session_.Recovered(choice, book);
    StartJournal(book);
  }

  Result<> Save(const Book& book) override {
    BookSave save =
        SaveBook(session_.dir(), book, session_.tracker().Entries(session_.saved(), book, HistoryTimeNow()),
                 session_.on_disk(), MergeChangedStoreFile);
    // The book itself may be written where only its backup or its history
    // could not be kept.
    if (save.store.backup_error)
      save.history_errors.insert(save.history_errors.begin(), *save.store.backup_error);
    for (const WriteError& error : save.history_errors) {
      console_.Bell();
      failures_.Add(error);
    }
    session_.KeepUnwrittenHistory(save.unwritten_lines);
    last_save_ = save.store.book_error ? Result<>(*save.store.book_error) : Result<>();
    if (!last_save_) {
      // The journal keeps the session while the notice is up.
      journal_->RetryFailedWrite();
      journal_->Flush();
      TakeJournalFailures();
    }
    return last_save_;
  }

  void StartJournal(const Book& book) { journal_ = std::make_unique<JournalWriter>(session_.dir(), book); }
  JournalWriter* journal() { return journal_.get(); }
  // The last save at Esc, or Done where there was none.
  const Result<>& last_save() const { return last_save_; }

 private:
  void TakeJournalFailures() {
    for (const WriteError& error : journal_->TakeFailures()) {
      console_.Bell();
      failures_.Add(error);
    }
  }

  BookSession& session_;
  Console& console_;
  WriteFailures& failures_;
  std::unique_ptr<JournalWriter> journal_;
  Result<> last_save_;
};

// A moment in local time: "2026-12-24 13:05"; "unknown" for none.
std::string LocalTime(std::time_t when) {
  if (when == 0) return "unknown";
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The recovery screen for a session to take up: when it was last changed
// (and, where the book was saved after it, when that was) and what it changed.
RecoveryScreen OfferedSession(const FoundJournal& found, const std::string& changes) {
  RecoveryScreen screen;
  screen.lines = {"The last session on this book ended without saving.", "",
                  "Last changed: " + LocalTime(found.journal_changed)};
  if (found.older_than_store)
    screen.lines.push_back("The book was saved after it, on " + LocalTime(found.store_changed) + ".");
  screen.lines.insert(screen.lines.end(), {"It changed " + changes + ".", "",
                                           "R: take it up again   D: drop it   Esc: leave and keep it"});
  return screen;
}

// The recovery screen for a journal that is damaged: it has been put aside,
// and there is nothing to take up.
RecoveryScreen DamagedJournal(const FoundJournal& found) {
  RecoveryScreen screen;
  screen.offers_session = false;
  screen.lines = {"The journal of the last session on this book is damaged (" + found.damage + ").", ""};
  if (found.move_error.empty())
    screen.lines.push_back("It was put aside as " + found.damaged_as.filename().string() + ".");
  else
    screen.lines.push_back("It could not be put aside: " + found.move_error + ".");
  screen.lines.insert(screen.lines.end(), {"", "Any key: go on with the book as saved   Esc: leave"});
  return screen;
}

}  // namespace

BookSession::BookSession(std::filesystem::path dir, BookLock lock, const Book& stored,
                         std::unique_ptr<Book> journal, std::vector<std::uint8_t> journal_bytes)
    : dir_(std::move(dir)),
      lock_(std::move(lock)),
      saved_(std::make_unique<Book>(stored)),
      journal_book_(std::move(journal)),
      journal_bytes_(std::move(journal_bytes)),
      book_(stored) {}

Result<std::unique_ptr<BookSession>> BookSession::Open(OpenedBook opened) {
  const std::filesystem::path& dir = opened.dir;
  const Book& stored = *opened.book;
  // The entries of a save cut short between the store file and the history.
  StartedBookOnDisk started = StartBookOnDisk(dir, std::move(opened.stored_bytes));
  Result<FoundJournal> read = FindJournal(dir, stored);
  if (!read) return read.why_not();
  FoundJournal& found = *read;
  // Kept as found, for Ctrl-C after R.
  std::vector<std::uint8_t> journal_bytes = found.book ? std::move(found.bytes) : std::vector<std::uint8_t>();
  std::unique_ptr<BookSession> session(
      new BookSession(dir, std::move(*opened.lock), stored, std::move(found.book), std::move(journal_bytes)));
  session->finished_save_ = std::move(started.finished_save);
  session->on_disk_ = std::make_unique<BookOnDisk>(std::move(started.on_disk));
  if (session->journal_book_)
    session->recovery_ = OfferedSession(found, DescribeChanges(stored, *session->journal_book_));
  else if (found.damaged)
    session->recovery_ = DamagedJournal(found);
  return session;
}

void BookSession::Recovered(RecoveryChoice choice, Book& book) {
  if (choice == RecoveryChoice::kTakeUp && journal_book_) {
    book = *journal_book_;
    took_up_journal_ = true;
    // The journal knows no causes: its changes are the session's.
    tracker_ = std::make_unique<ChangeTracker>(*saved_, book);
  } else if (journal_book_) {
    ::unlink((dir_ / kJournalFileName).c_str());
    journal_bytes_.clear();
  }
  // A damaged journal was put aside at start (or, where it could not be, is
  // left where it is): nothing to drop.
  if (!tracker_) tracker_ = std::make_unique<ChangeTracker>(book);
  journal_book_.reset();
}

Result<> BookSession::LeaveWithoutSaving(JournalWriter& journal) {
  if (!took_up_journal_) {
    journal.Remove();
    return {};
  }
  // The journal this run took up is offered again at the next start, byte
  // for byte as it was found.
  journal.Flush();
  return ReplaceFile(dir_ / kJournalFileName, journal_bytes_);
}

int BookSession::Run(Console& console, const Ending& ending, std::vector<std::string>& error_lines) {
  WriteFailures failures;
  SessionHooks hooks(*this, console, failures);
  try {
    console.screen().SetCursorHidden(1);
    // Started on the book: what a killed program left can go now.
    RemoveLeftoverTemporaryFiles(lock_, dir_);
    if (!finished_save_) failures.Add(finished_save_.why_not());
    if (!recovery_) {
      tracker_ = std::make_unique<ChangeTracker>(book_);
      hooks.StartJournal(book_);
    }
    if (RunCommandLoop(book_, view_state_, console, dir_, &hooks, recovery_) == LoopEnd::kNotStarted) {
      // Esc on the recovery screen: the program did nothing, the journal stays.
      ending.restore();
      return kNotDoneStatus;
    }
    hooks.journal()->Remove();
    console.screen().SetCursorHidden(0);
    ending.leave();
  } catch (const ProgramInterrupted& interrupted) {
    const Result<>& last_save = hooks.last_save();
    const bool ctrl_c = interrupted.cause == EndCause::kCtrlCKey;
    if (JournalWriter* journal = hooks.journal()) {
      // The Ctrl-C key is the way to leave without saving, and takes this
      // run's journal with it; a signal or the end of input keeps it for the
      // next start, and so does Ctrl-C at a save that failed.
      if (ctrl_c && last_save) {
        if (const Result<> left = LeaveWithoutSaving(*journal); !left) failures.Add(left.why_not());
      } else {
        journal->Flush();
      }
    }
    ending.restore();
    if (!last_save) failures.Add(last_save.why_not());
    failures.AppendLines(error_lines);
    // Ctrl-C at the save-failure notice leaves a book that was not saved: a
    // failed write. A signal there is a signal like anywhere else.
    return !last_save && ctrl_c ? 1 : interrupted.exit_status();
  } catch (const std::exception& e) {
    if (JournalWriter* journal = hooks.journal()) journal->Flush();
    ending.restore();
    error_lines.push_back(std::string("stopped without saving: ") + e.what());
    return 1;
  } catch (...) {
    if (JournalWriter* journal = hooks.journal()) journal->Flush();
    ending.restore();
    error_lines.push_back("stopped without saving");
    return 1;
  }
  failures.AppendLines(error_lines);
  return failures.empty() ? 0 : 1;
}

}  // namespace varnatek
