// The command line: the full-screen program, or one of the subcommands for
// scripts, each with its options, its usage and its help. Parsing is a pure
// function of the arguments: it reads no file and prints nothing, so that
// main decides what is printed and the tests can try any arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varnatek {

inline constexpr char kVersionText[] = "Varnatek V1.2I";
// The package's version, from the build (CMake's project version); --version
// gives it beside the program's own title.
inline constexpr char kPackageVersion[] = VARNATEK_PACKAGE_VERSION;

// varnatek [--new] [BOOK_DIR]: the full-screen program. Without BOOK_DIR it
// works on the current directory and starts the default book where there is
// none; a BOOK_DIR without a book is refused unless new_book.
struct ScreenCommand {
  std::optional<std::string> book_dir;
  bool new_book = false;
};

// varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR]
struct ImportCommand {
  std::optional<std::string> stats;  // as typed; by default BOOK_DIR/../stats.txt
  bool dry_run = false;
  std::optional<int> wait_seconds;  // how long to wait for the lock
  std::optional<std::string> book_dir;
};

// varnatek export [--format csv|json] [--level N | --totals] [--all] [BOOK_DIR]
struct ExportCommand {
  enum class Format { kCsv, kJson } format = Format::kCsv;
  std::optional<int> level;  // a level slot, 0 to 89
  bool totals = false;
  bool all = false;  // every row, not only those in use
  std::optional<std::string> book_dir;
};

// varnatek history [--player NAME] [--level N] [--since DATE] [--format text|csv|json] [BOOK_DIR]
struct HistoryCommand {
  std::optional<std::string> player;
  std::optional<int> level;          // a level slot, 0 to 89
  std::optional<std::string> since;  // YYYY-MM-DD as typed, a real date
  enum class Format { kText, kCsv, kJson } format = Format::kText;
  std::string book_dir;  // empty: the current directory
};

// varnatek publish [--title TEXT] OUT_DIR [BOOK_DIR]
struct PublishCommand {
  std::optional<std::string> title;
  std::string out_dir;
  std::string book_dir;  // empty: the current directory
};

// --help or --version: the text for standard output, status 0.
struct TextOutput {
  std::string text;
};

// Arguments that do not make a command: one line for standard error (without
// the program's "varnatek: ") and the usage to follow it, status 2.
struct UsageError {
  std::string message;
  std::string usage;
};

using Command = std::variant<ScreenCommand, ImportCommand, ExportCommand, HistoryCommand, PublishCommand,
                             TextOutput, UsageError>;

// arguments: argv without the program's name.
Command ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace varnatek
