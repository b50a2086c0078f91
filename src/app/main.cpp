// Start-up and the ways out: the command line and its dispatch to the
// full-screen program or a subcommand, the terminal check, the book read at
// start and written when the user leaves, and the exit status of every path.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/book_directory.h"
#include "app/book_session.h"
#include "app/command_line.h"
#include "app/export_command.h"
#include "app/history_command.h"
#include "app/import_command.h"
#include "app/publish_command.h"
#include "files/file_io.h"
#include "terminal/console.h"
#include "terminal/tty/terminal.h"

namespace varnatek {
namespace {

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// Deduces the cases from the lambdas given, which clang 14 does not do for an
// aggregate by itself.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

// The terminal is the program's only way to talk to the user; without it
// nothing is read or written.
std::optional<std::string> WhyNoTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  return std::nullopt;
}

// The full-screen program. A book directory named must hold a book, unless
// --new asks for the default book there.
int RunScreen(const ScreenCommand& command) {
  if (auto why = EnterBookDirectory(command.book_dir, command.book_dir && !command.new_book)) {
    PrintError(*why);
    return kNotDoneStatus;
  }
  if (auto why = WhyNoTerminal()) {
    PrintError(*why);
    return kNotDoneStatus;
  }
  // The journal's thread allocates little; an arena of its own would cost
  // more memory than the program's whole book.
  mallopt(M_ARENA_MAX, 1);

  std::string refusal;
  const std::unique_ptr<BookSession> session = BookSession::Open(".", refusal);
  if (!session) {
    PrintError(refusal);
    return kNotDoneStatus;
  }

  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::Open(error);
  if (!terminal) {
    PrintError(error);
    return kNotDoneStatus;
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
  using namespace varnatek;
  // A file-size limit then shows as a failed write instead of killing the
  // program with the book half written.
  signal(SIGXFSZ, SIG_IGN);
  // Read once, before any thread: new files get their rights from it.
  RememberProcessUmask();
  // Each command is one line here, its runner in a unit of its own.
  return std::visit(Overloaded{
                        [](const ScreenCommand& c) { return RunScreen(c); },
                        [](const ImportCommand& c) { return RunImport(c); },
                        [](const ExportCommand& c) { return RunExport(c); },
                        [](const HistoryCommand& c) { return RunHistory(c); },
                        [](const PublishCommand& c) { return RunPublish(c); },
                        [](const TextOutput& c) {
                          return std::fputs(c.text.c_str(), stdout) < 0 ? kWriteFailedStatus : kDoneStatus;
                        },
                        [](const UsageError& c) {
                          PrintError(c.message);
                          std::fputs(c.usage.c_str(), stderr);
                          return kNotDoneStatus;
                        },
                    },
                    ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
}
