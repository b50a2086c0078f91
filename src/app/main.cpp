// Start-up and the ways out: the command line and its dispatch to the
// full-screen program or a subcommand, the terminal check, the book read at
// start and written when the user leaves, and the exit status of every path.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/book_opener.h"
#include "app/book_session.h"
#include "app/command_line.h"
#include "app/export_command.h"
#include "app/history_command.h"
#include "app/import_command.h"
#include "app/import_watch.h"
#include "app/merge_command.h"
#include "app/publish_command.h"
#include "app/sync_command.h"
#include "files/file_io.h"
#include "terminal/tty/terminal.h"

namespace varnatek {
namespace {

// The terminal is the program's only way to talk to the user; without it
// nothing is read or written.
std::optional<std::string> WhyNoTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  return std::nullopt;
}

// The full-screen program on the book the dispatch opened: a book directory
// named must hold a book, unless --new asks for the default book there.
int RunScreen(const ScreenCommand&, OpenedBook& opened, const Streams& streams) {
  // The journal's thread allocates little; an arena of its own would cost
  // more memory than the program's whole book.
  mallopt(M_ARENA_MAX, 1);

  Result<std::unique_ptr<BookSession>> opened_session = BookSession::Open(std::move(opened));
  if (!opened_session) {
    PrintError(streams.err, ReadRefusalText(opened_session.why_not().file, opened_session.why_not().reason));
    return kNotDoneStatus;
  }
  const std::unique_ptr<BookSession> session = std::move(opened_session).value();

  Result<std::unique_ptr<Terminal>, std::string> opened_terminal = Terminal::Open();
  if (!opened_terminal) {
    PrintError(streams.err, opened_terminal.why_not());
    return kNotDoneStatus;
  }
  const std::unique_ptr<Terminal> terminal = std::move(opened_terminal).value();
  std::vector<std::string> error_lines;
  const int status =
      session->Run(*terminal, {[&] { terminal->Leave(); }, [&] { terminal->Restore(); }}, error_lines);
  for (const std::string& line : error_lines) PrintError(streams.err, line);
  PrintUnwrittenHistory(streams.err, session->unwritten_history());
  if (status == 128 + SIGHUP) {
    // The terminal went away (its hang-up, or the end of its input), and the
    // journal is kept. The hang-up also sends SIGCONT, which cancels the stop
    // that the sanitizer build's leak checker waits for at exit and leaves it
    // spinning for good; nothing is left to do, so the program goes at once.
    std::fflush(nullptr);
    _exit(status);
  }
  return status;
}

// What the dispatch opens for a command: the book directory its arguments
// name, the use its table row says, and what the command adds (import's wait
// for the lock; the screen's --new and its terminal check).
template <typename Command>
BookRequest RequestOf(const Command& command, BookUse use) {
  if constexpr (requires { command.book_dir; })
    return {.book_dir = command.book_dir, .use = use};
  else
    return {.use = use};
}
BookRequest RequestOf(const ImportCommand& command, BookUse use) {
  return {.book_dir = command.book_dir, .use = use, .wait_seconds = command.wait_seconds.value_or(0)};
}
BookRequest RequestOf(const SyncCommand& command, BookUse use) {
  return {.book_dir = command.book_dir, .use = use, .wait_seconds = command.wait_seconds.value_or(0)};
}
BookRequest RequestOf(const ScreenCommand& command, BookUse use) {
  return {.book_dir = command.book_dir,
          .use = use,
          .start_new = command.new_book,
          .before_taking = WhyNoTerminal};
}

// A command's runner on the book its opener opens, the refusal told by it.
template <typename Command, auto run>
int OnBook(const Command& command, const BookOpener& opener, const Streams& streams) {
  return opener.WithBook([&](OpenedBook& opened) { return run(command, opened, streams); });
}

// A command that takes files rather than a book.
template <typename Command, auto run>
int WithoutBook(const Command& command, const BookOpener&, const Streams& streams) {
  return run(command, streams);
}

// varnatek sync, whose --init operand names the book directory or the remote
// as the directory holds a book: the book opened is the one it names.
int SyncOnBook(const SyncCommand& typed, const BookOpener&, const Streams& streams) {
  const SyncCommand command = ResolveSyncOperands(typed);
  return BookOpener(RequestOf(command, BookUse::kWrite), streams.err).WithBook([&](OpenedBook& opened) {
    return RunSync(command, opened, streams);
  });
}

// varnatek publish on its own, with no one to tell of its folder's lock.
int PublishOnBook(const PublishCommand& command, OpenedBook& opened, const Streams& streams) {
  return RunPublish(command, opened, streams);
}

// The import on the book opened for writing; the watch, which lets the lock
// go between imports, opens it for each import through the opener.
int ImportOnBook(const ImportCommand& command, const BookOpener& opener, const Streams& streams) {
  if (command.watch) return RunImportWatch(command, opener, streams);
  return opener.WithBook([&](OpenedBook& opened) { return RunImport(command, opened, opener, streams); });
}

// The arguments parsed (--help, --version and usage errors answered here),
// then the command run with the opener of its book.
template <typename Command, auto parse, auto run>
int ParseAndRun(const std::vector<std::string>& arguments, BookUse use, const Streams& streams) {
  const Parsed<Command> parsed = parse(arguments);
  if (const Command* command = std::get_if<Command>(&parsed))
    return run(*command, BookOpener(RequestOf(*command, use), streams.err), streams);
  if (const TextOutput* text = std::get_if<TextOutput>(&parsed)) return PrintParseOutcome(*text, streams);
  return PrintParseOutcome(std::get<UsageError>(parsed), streams);
}

// A subcommand is its name, the first argument, what it does with the book
// (read, write, or none for one that takes files rather than a book), and its
// one entry. The dispatch opens the book for it and tells a refusal once.
struct Subcommand {
  std::string_view name;
  BookUse use;
  int (*main)(const std::vector<std::string>& arguments, BookUse use, const Streams& streams);
};
constexpr Subcommand kSubcommands[] = {
    {"import", BookUse::kWrite, ParseAndRun<ImportCommand, ParseImport, ImportOnBook>},
    {"export", BookUse::kRead, ParseAndRun<ExportCommand, ParseExport, &OnBook<ExportCommand, RunExport>>},
    {"history", BookUse::kRead,
     ParseAndRun<HistoryCommand, ParseHistoryArguments, &OnBook<HistoryCommand, RunHistory>>},
    {"publish", BookUse::kRead,
     ParseAndRun<PublishCommand, ParsePublish, &OnBook<PublishCommand, PublishOnBook>>},
    {"merge", BookUse::kNone, ParseAndRun<MergeCommand, ParseMerge, &WithoutBook<MergeCommand, RunMerge>>},
    {"sync", BookUse::kWrite, ParseAndRun<SyncCommand, ParseSync, SyncOnBook>},
};
// Any other first argument: the full-screen program.
constexpr Subcommand kScreen = {"", BookUse::kScreen,
                                ParseAndRun<ScreenCommand, ParseScreen, &OnBook<ScreenCommand, RunScreen>>};

int Dispatch(const std::vector<std::string>& arguments, const Streams& streams) {
  if (!arguments.empty())
    for (const Subcommand& subcommand : kSubcommands)
      if (arguments[0] == subcommand.name)
        return subcommand.main(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
                               subcommand.use, streams);
  return kScreen.main(arguments, kScreen.use, streams);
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
  // Every descriptor the program makes is above 2: where the standard ones
  // are closed, /dev/null takes their place, so that no pipe or file of the
  // program's own is written as standard output or read as input.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) return 127;
  // A reader that has gone is a failed write of standard output, told as
  // such with status 1, never a death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit then shows as a failed write instead of killing the
  // program with the book half written.
  signal(SIGXFSZ, SIG_IGN);
  // Read once, before any thread: new files get their rights from it.
  RememberProcessUmask();
  return Dispatch(std::vector<std::string>(argv + 1, argv + argc), Streams{stdout, stderr});
}
