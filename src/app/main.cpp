// Start-up and the ways out: the command line, the terminal check, the book
// read at start and written when the user leaves, and the exit status of
// every path.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_loop.h"
#include "book/book.h"
#include "book/book_lock.h"
#include "book/journal.h"
#include "book/store_file.h"
#include "terminal/console.h"
#include "terminal/tty/terminal.h"
#include "views/recovery_screen.h"
#include "views/save_failure_notice.h"

namespace varnatek {
namespace {

constexpr int kUsageStatus = 2;
constexpr char kVersion[] = "Varnatek V1.2I";
constexpr char kUsage[] =
    "Usage: varnatek [BOOK_DIR]\n"
    "       varnatek -h | --help | -V | --version\n";
constexpr char kHelp[] =
    "\n"
    "Keeps a book of best times for a game played level by level against the\n"
    "clock: 100 players, 90 levels, times in hundredths of a second.\n"
    "\n"
    "BOOK_DIR is the book directory, a directory inside the game's directory; by\n"
    "default the current one. The program works as if started there, in a\n"
    "terminal of at least 80x24 (the screens are laid out for 80x50; on fewer\n"
    "rows a window onto them follows the cursor), and uses, relative to it:\n"
    "  varnatek.dat   the book, read at start and written when you leave with Esc\n"
    "  varnatek.bak   the book as it was before the last save at Esc\n"
    "  varnatek.jnl   the recovery journal: the book as it stands while the\n"
    "                 program runs; after a session that did not end with Esc or\n"
    "                 Ctrl-C, the next start offers it (R takes it up, D drops it)\n"
    "  ../stats.txt   the game's statistics file, read by the import command (I)\n"
    "  save/          player files (.tim, S and L) and .pel exports (X in the\n"
    "                 player view); it must exist for S, L and X, the program\n"
    "                 never creates it\n"
    "  NNlvl.txt      level lists, written by X in the multiplayer view\n"
    "\n"
    "Esc leaves and saves the book; Ctrl-C leaves without saving. H shows the keys.\n"
    "A save that fails at Esc keeps the program open with a notice: Esc tries\n"
    "again, Ctrl-C leaves without saving. A write that fails (S, X, the journal)\n"
    "rings the bell and is named on standard error at the end. One program at a\n"
    "time works on a book; a second one says which process has it.\n"
    "\n"
    "Exit status: 0 saved; 1 a write failed; 2 not started (an argument, no\n"
    "terminal, a book that cannot be read or is open elsewhere); 130 Ctrl-C;\n"
    "128+N ended by signal N, the journal kept.\n"
    "\n"
    "  -h, --help      show this text\n"
    "  -V, --version   show the version\n"
    "\n"
    "The keys, the files and the exit statuses: man varnatek\n";

void PrintError(const std::string& text) { std::fprintf(stderr, "varnatek: %s\n", text.c_str()); }

// The terminal is the program's only way to talk to the user; without it
// nothing is read or written.
std::optional<std::string> WhyNoTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  return std::nullopt;
}

// Everything the program reads and writes is named relative to the current
// directory, so the book directory is entered before anything else: the
// program then behaves as if it had been started there.
std::optional<std::string> EnterBookDirectory(const char* dir) {
  struct stat status {};
  if (stat(dir, &status) != 0) return errno == ENOENT ? "no such directory" : std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "not a directory";
  if (chdir(dir) != 0) return std::string("cannot enter it: ") + std::strerror(errno);
  return std::nullopt;
}

std::string ShownName(const std::filesystem::path& file) { return file.lexically_normal().string(); }

// The writes that failed during the session, each (file and reason) once, for
// the lines at exit.
class WriteFailures {
 public:
  void Add(const WriteError& error) {
    if (std::find(errors_.begin(), errors_.end(), error) == errors_.end()) errors_.push_back(error);
  }
  bool empty() const { return errors_.empty(); }
  void Print() const {
    for (const WriteError& error : errors_) PrintError("cannot write " + ShownName(error.file) + ": " + error.reason);
  }

 private:
  std::vector<WriteError> errors_;
};

// Keeps the journal in step with the book after every command, and rings the
// bell for a journal write that failed.
class SessionKeeper : public SessionObserver {
 public:
  SessionKeeper(JournalWriter& journal, Console& console, WriteFailures& failures)
      : journal_(journal), console_(console), failures_(failures) {}
  void AfterCommand(const Book& book) override {
    journal_.Update(book);
    TakeJournalFailures();
  }
  void WriteFailed(const WriteError& error) override { failures_.Add(error); }
  void TakeJournalFailures() {
    for (const WriteError& error : journal_.TakeFailures()) {
      console_.Bell();
      failures_.Add(error);
    }
  }

 private:
  JournalWriter& journal_;
  Console& console_;
  WriteFailures& failures_;
};

// When the journal was last written, in local time: "2026-12-24 13:05".
std::string LastChanged(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return "unknown";
  std::tm local{};
  ::localtime_r(&info.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

int Run() {
  if (auto why = WhyNoTerminal()) {
    PrintError(*why);
    return kUsageStatus;
  }
  // A file-size limit then shows as a failed write instead of killing the
  // program with the book half written.
  signal(SIGXFSZ, SIG_IGN);

  const std::filesystem::path dir = ".";
  BookLock::Refusal refusal;
  const BookLock lock = BookLock::Take(dir, refusal);
  if (!lock.held()) {
    if (!refusal.why_not.empty())
      PrintError("cannot lock the book directory: " + refusal.why_not);
    else if (refusal.holder > 0)
      PrintError("the book is open in another program (process " + std::to_string(refusal.holder) + ")");
    else
      PrintError("the book is open in another program");
    return kUsageStatus;
  }
  lock.RemoveLeftoverTemporaryFiles(dir);

  // A book that exists but cannot be read is never written over: the program
  // stops before it has anything to write.
  const LoadedBook stored = LoadStoreFile(dir);
  if (!stored.ok()) {
    PrintError("cannot read " + ShownName(dir / kStoreFileName) + ": " + stored.why_not);
    return kUsageStatus;
  }
  const std::filesystem::path journal_file = dir / kJournalFileName;
  const FileBytes journal_read = ReadFileBytes(journal_file, kStoreFileSize);
  if (!journal_read.ok() && !journal_read.missing) {
    PrintError("cannot read " + ShownName(journal_file) + ": " + journal_read.why_not);
    return kUsageStatus;
  }
  std::optional<Book> journal_book;
  if (journal_read.ok()) {
    journal_book = DecodeStoreFile(journal_read.bytes);
    // A journal that holds the store file's book has nothing to recover.
    if (*journal_book == stored.book) {
      journal_book.reset();
      ::unlink(journal_file.c_str());
    }
  }

  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::Open(error);
  if (!terminal) {
    PrintError(error);
    return kUsageStatus;
  }

  Book book = stored.book;
  Session session;
  WriteFailures failures;
  std::optional<JournalWriter> journal;
  std::optional<WriteError> save_error;
  try {
    terminal->screen().SetCursorHidden(1);
    if (journal_book) {
      switch (AskRecovery(*terminal, LastChanged(journal_file), DescribeChanges(stored.book, *journal_book))) {
        case RecoveryChoice::kTakeUp:
          book = *journal_book;
          break;
        case RecoveryChoice::kDrop:
          ::unlink(journal_file.c_str());
          journal_book.reset();
          break;
        case RecoveryChoice::kLeave:
          terminal->Restore();
          return 0;
      }
      terminal->screen().Clear();
    }
    journal.emplace(dir, book);
    SessionKeeper keeper(*journal, *terminal, failures);
    try {
      RunCommandLoop(book, session, *terminal, dir, &keeper);
    } catch (const SaveAndExit&) {
      // Left from a key wait that could not reach the loop: as Esc.
    }
    // The program stays open until the book is written or the user leaves
    // without it (Ctrl-C at the notice); the journal keeps the session.
    while ((save_error = WriteStoreFile(book, dir))) {
      if (save_error->file.filename() == kBackupFileName) {
        // The book itself is written; only its backup is missing.
        failures.Add(*save_error);
        save_error.reset();
        break;
      }
      journal->RetryFailedWrite();
      journal->Flush();
      keeper.TakeJournalFailures();
      ShowSaveFailureNotice(*terminal, *save_error);
    }
    journal->Remove();
    terminal->screen().SetCursorHidden(0);
    terminal->Leave();
  } catch (const ProgramInterrupted& interrupted) {
    const bool deliberate = interrupted.exit_status == 128 + SIGINT;
    if (journal) {
      // Ctrl-C is the way to leave without saving, and takes the journal
      // with it; any other ending keeps it for the next start, and so does
      // Ctrl-C at a save that failed.
      if (deliberate && !save_error)
        journal->Remove();
      else
        journal->Flush();
    }
    terminal->Restore();
    if (save_error) failures.Add(*save_error);
    failures.Print();
    return save_error ? 1 : interrupted.exit_status;
  } catch (const std::exception& e) {
    if (journal) journal->Flush();
    terminal->Restore();
    PrintError(std::string("stopped without saving: ") + e.what());
    return 1;
  } catch (...) {
    if (journal) journal->Flush();
    terminal->Restore();
    PrintError("stopped without saving");
    return 1;
  }
  failures.Print();
  return failures.empty() ? 0 : 1;
}

}  // namespace
}  // namespace varnatek

// ncurses loses the little block it allocates before it looks up the terminal
// type when the type is unknown; the leak checker of the sanitizer build
// would turn that one-time loss into a failed exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  auto is = [&](std::string_view a, std::string_view b) {
    return arguments.size() == 1 && (arguments[0] == a || arguments[0] == b);
  };
  if (is("--help", "-h")) {
    std::fputs(varnatek::kUsage, stdout);
    std::fputs(varnatek::kHelp, stdout);
    return 0;
  }
  if (is("--version", "-V")) {
    std::puts(varnatek::kVersion);
    return 0;
  }
  // At most one book directory; "--" before it lets its name begin with "-".
  const size_t first = !arguments.empty() && arguments[0] == "--" ? 1 : 0;
  const bool option = first == 0 && !arguments.empty() && arguments[0].starts_with('-');
  const bool known = option && (arguments[0] == "--help" || arguments[0] == "-h" ||
                                arguments[0] == "--version" || arguments[0] == "-V");
  if (arguments.size() - first > 1 || option) {
    const std::string_view unexpected = option && !known ? arguments[0] : arguments[first + 1];
    std::fprintf(stderr, "varnatek: unexpected argument \"%.*s\"\n%s", static_cast<int>(unexpected.size()),
                 unexpected.data(), varnatek::kUsage);
    return varnatek::kUsageStatus;
  }
  if (arguments.size() > first) {
    const char* dir = argv[1 + first];
    if (auto why = varnatek::EnterBookDirectory(dir)) {
      varnatek::PrintError("cannot use book directory \"" + std::string(dir) + "\": " + *why);
      return varnatek::kUsageStatus;
    }
  }
  return varnatek::Run();
}
