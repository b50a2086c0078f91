// Start-up and the ways out: the command line, the terminal check, the book
// read at start and written when the user leaves, and the exit status of
// every path.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_loop.h"
#include "book/book.h"
#include "book/store_file.h"
#include "terminal/console.h"
#include "terminal/tty/terminal.h"

namespace varnatek {
namespace {

constexpr int kUsageStatus = 2;
constexpr char kVersion[] = "Varnatek V1.2I";
constexpr char kUsage[] = "Usage: varnatek [--help | --version]\n";
constexpr char kHelp[] =
    "Keeps a book of best times for a game played level by level against the\n"
    "clock: 100 players, 90 levels, times in hundredths of a second.\n"
    "\n"
    "Run it in a book directory below the game's directory, in a terminal of at\n"
    "least 80x50. It uses, relative to the current directory:\n"
    "  varnatek.dat   the book, read at start and written when you leave with Esc\n"
    "  ../stats.txt   the game's statistics file, read by the import command (I)\n"
    "  save/          player files (.tim) and .pel exports\n"
    "  NNlvl.txt      level lists, written by X in the multiplayer view\n"
    "\n"
    "Esc leaves and saves the book; Ctrl-C leaves without saving. H shows the keys.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

void PrintError(const std::string& text) { std::fprintf(stderr, "varnatek: %s\n", text.c_str()); }

// The terminal is the program's only way to talk to the user; without it
// nothing is read or written.
std::optional<std::string> WhyNoTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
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
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      std::fputs(varnatek::kUsage, stdout);
      std::fputs(varnatek::kHelp, stdout);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::puts(varnatek::kVersion);
      return 0;
    }
    const bool first_known = argument == "--help" || argument == "--version";
    std::fprintf(stderr, "varnatek: unexpected argument \"%s\"\n%s", argv[first_known ? 2 : 1],
                 varnatek::kUsage);
    return varnatek::kUsageStatus;
  }
  return varnatek::Run();
}
