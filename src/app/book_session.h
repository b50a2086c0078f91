// The session on one book, from the lock taken at start to the save at Esc:
// what keeps the user's book safe around the command loop (the lock, the
// refusal of a book that cannot be read, the recovery journal and its
// screen, the save that can be tried again, the failures told at exit).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/book_opener.h"
#include "book/book.h"
#include "book/book_lock.h"
#include "book/book_save.h"
#include "book/change_tracker.h"
#include "book/journal.h"
#include "files/file_io.h"
#include "terminal/console.h"
#include "views/recovery_screen.h"

namespace varnatek {

class BookSession {
 public:
  // Takes the book as opened (its lock held), reads the journal (a damaged
  // journal is put aside), and appends what a save cut short left pending
  // to the history; or why not, when the program must not start: the journal
  // exists but cannot be read (the book is not written then). What a
  // killed program left is removed by Run, once the terminal is open.
  // (On the heap, as everything of the size of a book: a stack page once
  // touched stays the program's.)
  static Result<std::unique_ptr<BookSession>> Open(OpenedBook opened);

  // How the terminal is given back: with the last screen in view (after the
  // save at Esc) or cleared (every other ending).
  struct Ending {
    std::function<void()> leave;
    std::function<void()> restore;
  };

  // The recovery screen when a journal differs from the store file, the
  // command loop, and the save at Esc until it succeeds or the user leaves
  // without it. Returns the exit status; error_lines get one line per
  // distinct failure, for standard error.
  int Run(Console& console, const Ending& ending, std::vector<std::string>& error_lines);

  // The book and the run-time view state, as the session goes.
  const Book& book() const { return book_; }
  const ViewState& view_state() const { return view_state_; }
  const std::filesystem::path& dir() const { return dir_; }
  const Book& saved() const { return *saved_; }
  ChangeTracker& tracker() { return *tracker_; }
  // What the book directory holds as the start read it and each save wrote it.
  BookOnDisk& on_disk() { return *on_disk_; }
  // The entries a save could write neither to the history nor to its pending
  // file, in the history's form, for standard error after the lines of
  // error_lines.
  void KeepUnwrittenHistory(const std::string& lines) { unwritten_history_ += lines; }
  const std::string& unwritten_history() const { return unwritten_history_; }

  // The choice on the recovery screen: R puts the journal's book in place of
  // book, D removes the journal.
  void Recovered(RecoveryChoice choice, Book& book);

 private:
  BookSession(std::filesystem::path dir, BookLock lock, const Book& stored, std::unique_ptr<Book> journal,
              std::vector<std::uint8_t> journal_bytes);

  // Ctrl-C: the journal goes, or goes back to what R took up.
  Result<> LeaveWithoutSaving(JournalWriter& journal);

  std::filesystem::path dir_;
  BookLock lock_;
  // The book in the store file, as the last save (or the start) left it, and
  // while it is offered, the journal's.
  std::unique_ptr<Book> saved_;
  std::unique_ptr<Book> journal_book_;
  // The players followed through the session, for the history's entries.
  std::unique_ptr<ChangeTracker> tracker_;
  // Whether the history left pending by a save cut short could be appended.
  Result<> finished_save_;
  std::unique_ptr<BookOnDisk> on_disk_;
  std::string unwritten_history_;
  // The journal's bytes as this run found them, while it is offered and once
  // R has taken it up: Ctrl-C leaves the book as it was when the run began,
  // and that includes the session it took up.
  std::vector<std::uint8_t> journal_bytes_;
  bool took_up_journal_ = false;
  // The recovery screen to show first: a session to take up, or a damaged
  // journal put aside.
  std::optional<RecoveryScreen> recovery_;
  Book book_;
  ViewState view_state_;
};

}  // namespace varnatek
