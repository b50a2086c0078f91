// The one way every entry point opens a book: the full-screen program and
// each subcommand say what they need (the book directory as typed, whether
// they write, whether a missing book may be started) and get the book as
// read from its store file, the lock where they write, and the journal's
// state; or one line saying why not, the same line whichever command asked.
// The process never changes its directory: the book directory is a path that
// every reader and writer is given, so that every other name the user typed
// stays as typed.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/book_lock.h"

namespace varnatek {

// What a command does with the book, as the dispatch's table says.
enum class BookUse {
  kRead,    // export, history, publish: no lock, the book as last saved
  kWrite,   // import: the lock, and no recovery journal waiting
  kScreen,  // the full-screen program: the lock; the journal is its to offer
  kNone,    // a command that takes files rather than a book: nothing opened
};

// The names --new gives the record rows (rows 0 and 1) of the book it
// starts; every other row has its default name.
inline constexpr const char* kNewBookRecordNames[kRecordRowCount] = {"World record", "Local record"};

struct BookRequest {
  std::optional<std::string> book_dir{};  // as typed; nullopt: the current directory
  BookUse use = BookUse::kRead;
  int wait_seconds = 0;    // how long to wait for another program to leave the book
  bool start_new = false;  // --new: a book directory without a book gets a new book
  // A last refusal before anything is made or locked: the full-screen
  // program's terminal check.
  std::function<std::optional<std::string>()> before_taking{};
};

// What lies beside the store file: nothing, a journal beside a saved book, or
// a journal alone (a first session that never saved).
enum class JournalState { kNone, kBesideBook, kAlone };

// Why a book was not opened, for a command that waits on some refusals and
// stops on the others: another program holds the lock, a recovery journal
// waits beside the saved book (kWrite only), or anything else.
enum class BookRefusal { kNone, kLockHeld, kJournalBeside, kOther };

struct OpenedBook {
  // The line for the error stream when the book is not opened (status 2);
  // nothing else is set then.
  std::string refusal;
  BookRefusal refused = BookRefusal::kNone;
  std::filesystem::path dir;               // the book directory as typed, "." for the current one
  std::optional<BookLock> lock;            // held, for kWrite and kScreen
  std::unique_ptr<Book> book;              // the store file's, or the default book where none is saved
  std::vector<std::uint8_t> stored_bytes;  // the store file as read (empty where there is none)
  JournalState journal = JournalState::kNone;
  bool ok() const { return refusal.empty(); }
};

// Refuses, in this order: a book directory that is not there (unless --new,
// which makes it and its parents with the user's umask, and its save/), is
// not a directory or cannot be entered; one without a book, unless the
// request may start one (the full-screen program on the current directory,
// or --new), with a hint where the book may be instead; for a subcommand, a
// journal alone; another program holding the lock; a store file that cannot
// be read; for kWrite, a journal beside the book. Reads the store file once.
OpenedBook OpenBook(const BookRequest& request);

// The dispatch's opener of the one book a command works on: the request its
// table row and its arguments make, and the one place where a refusal is
// told. A runner is handed the book it opened (WithBook); the watch, which
// must let the lock go between imports, is handed the opener and opens the
// book for each import.
class BookOpener {
 public:
  BookOpener(BookRequest request, std::FILE* err) : request_(std::move(request)), err_(err) {}

  // The book opened as asked (for kNone: nothing but dir).
  OpenedBook Open() const;

  // The refusal's line on the error stream, what the caller does about it
  // appended ("; the import waits until it is closed"); kNotDoneStatus.
  int Tell(const OpenedBook& refused, std::string_view then = {}) const;

  // Opens the book and runs run on it, whose status it returns; a refusal
  // is told and the status is kNotDoneStatus, run never called.
  int WithBook(const std::function<int(OpenedBook& opened)>& run) const;

  // The same book for another use: the publish after an import reads the
  // book as saved.
  BookOpener ForUse(BookUse use) const;

 private:
  BookRequest request_;
  std::FILE* err_;
};

// What a program killed during a write left in the book directory, the
// level lists' temporary files included; only the lock's holder removes it.
void RemoveLeftoverTemporaryFiles(const BookLock& lock, const std::filesystem::path& dir);

// Whether anything has the name: a link to nothing or a file that cannot be
// read counts, which its reader then refuses by name.
bool NameExists(const std::filesystem::path& name);

}  // namespace varnatek
