// Start-up and the ways out: the command line, the terminal check, the book
// read at start and written when the user leaves, and the exit status of
// every path.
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

#include "app/command_loop.h"
#include "book/book.h"
#include "book/store_file.h"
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
    "  ../stats.txt   the game's statistics file, read by the import command (I)\n"
    "  save/          player files (.tim, S and L) and .pel exports (X in the\n"
    "                 player view); it must exist for S, L and X, the program\n"
    "                 never creates it\n"
    "  NNlvl.txt      level lists, written by X in the multiplayer view\n"
    "\n"
    "Esc leaves and saves the book; Ctrl-C leaves without saving. H shows the keys.\n"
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

  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::Open(error);
  if (!terminal) {
    PrintError(error);
    return kUsageStatus;
  }

  const std::filesystem::path dir = ".";
  Book book;
  Session session;
  std::optional<WriteError> write_error;
  try {
    terminal->screen().SetCursorHidden(1);
    book = ReadStoreFile(dir);
    try {
      RunCommandLoop(book, session, *terminal, dir);
    } catch (const SaveAndExit&) {
      // Left from a key wait that could not reach the loop: as Esc.
    }
    write_error = WriteStoreFile(book, dir);
    terminal->screen().SetCursorHidden(0);
    terminal->Leave();
  } catch (const ProgramInterrupted& interrupted) {
    terminal->Restore();
    return interrupted.exit_status;
  } catch (const std::exception& e) {
    terminal->Restore();
    PrintError(std::string("stopped without saving: ") + e.what());
    return 1;
  } catch (...) {
    terminal->Restore();
    PrintError("stopped without saving");
    return 1;
  }
  if (write_error) {
    PrintError("cannot write " + write_error->file.lexically_normal().string() + ": " + write_error->reason);
    return 1;
  }
  return 0;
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
