// Start-up and the ways out: the command line, the terminal check, the book
// read at start and written when the user leaves, and the exit status of
// every path.
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/book_session.h"
#include "files/file_io.h"
#include "terminal/console.h"
#include "terminal/tty/terminal.h"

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

int Run() {
  if (auto why = WhyNoTerminal()) {
    PrintError(*why);
    return kUsageStatus;
  }
  // A file-size limit then shows as a failed write instead of killing the
  // program with the book half written.
  signal(SIGXFSZ, SIG_IGN);
  // Read once, before the journal's thread: new files get their rights from it.
  RememberProcessUmask();
  // The journal's thread allocates little; an arena of its own would cost
  // more memory than the program's whole book.
  mallopt(M_ARENA_MAX, 1);

  std::string refusal;
  const std::unique_ptr<BookSession> session = BookSession::Open(".", refusal);
  if (!session) {
    PrintError(refusal);
    return kUsageStatus;
  }

  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::Open(error);
  if (!terminal) {
    PrintError(error);
    return kUsageStatus;
  }
  std::vector<std::string> error_lines;
  const int status =
      session->Run(*terminal, {[&] { terminal->Leave(); }, [&] { terminal->Restore(); }}, error_lines);
  for (const std::string& line : error_lines) PrintError(line);
  return status;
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
