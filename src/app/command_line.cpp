// The command line, read with getopt_long: options in any order before and
// after the operands, "--" before an operand that begins with "-", a long
// option's value after "=" or as the next argument. getopt_long's own
// messages are turned off: every error comes back in the program's words.
#include "app/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>

namespace varnatek {
namespace {

constexpr std::string_view kProgramUsage =
    "Usage: varnatek [--new] [BOOK_DIR]\n"
    "       varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR]\n"
    "       varnatek import [--stats FILE] [--wait SECONDS] --publish OUT_DIR\n"
    "                       [--title TEXT] [--refresh SECONDS] [BOOK_DIR]\n"
    "       varnatek import --watch [--stats FILE]\n"
    "                       [--publish OUT_DIR [--title TEXT] [--refresh SECONDS]]\n"
    "                       [--sync [--sync-every SECONDS]] [BOOK_DIR]\n"
    "       varnatek export [--format csv|json] [--level N | --totals] [--all]\n"
    "                       [BOOK_DIR]\n"
    "       varnatek history [--player NAME] [--level N] [--since DATE]\n"
    "                        [--format text|csv|json] [BOOK_DIR]\n"
    "       varnatek publish [--title TEXT] [--refresh SECONDS] OUT_DIR [BOOK_DIR]\n"
    "       varnatek sync --init [REMOTE] [BOOK_DIR]\n"
    "       varnatek sync [--wait SECONDS] [BOOK_DIR]\n"
    "       varnatek merge [--output FILE] [BASE] OURS THEIRS\n"
    "       varnatek merge --textconv FILE\n"
    "       varnatek import --help | export --help | history --help | publish --help\n"
    "       varnatek sync --help | merge --help\n"
    "       varnatek -h | --help | -V | --version\n";

constexpr std::string_view kProgramHelp =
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
    "                 player view); it must exist for S, L and X, and only\n"
    "                 --new makes it\n"
    "  NNlvl.txt      level lists, written by X in the multiplayer view; NN is the\n"
    "                 level's index from 0 in two characters: \" 0lvl.txt\" (a blank\n"
    "                 and 0) for 1 INT, \"90lvl.txt\" for the internal totals\n"
    "  varnatek.log   the history: one line for each time a save changed, appended\n"
    "A BOOK_DIR that holds no book (neither varnatek.dat nor varnatek.jnl) is\n"
    "refused; --new starts a new book there, making BOOK_DIR and save/ where\n"
    "they are missing: rows 1 and 2, the record rows, are named World record and\n"
    "Local record, and the players start at row 3. Started without BOOK_DIR in a\n"
    "directory without a book, the program starts the default book, whose rows 1\n"
    "and 2 are record rows too, named Player 1 and Player 2: a club's first book\n"
    "is better started with --new.\n"
    "\n"
    "Esc leaves and saves the book; Ctrl-C leaves without saving. H shows the keys.\n"
    "A save that fails at Esc keeps the program open with a notice: Esc tries\n"
    "again, Ctrl-C leaves without saving. A write that fails (S, X, the journal)\n"
    "rings the bell and is named on standard error at the end. One program at a\n"
    "time works on a book; a second one says which process has it.\n"
    "\n"
    "Commands for scripts, which need no terminal (each has its own --help):\n"
    "  import         import ../stats.txt and save the book, as I and Esc do\n"
    "  export         write the book or a ranking as CSV or JSON\n"
    "  history        print the history: who beat which time, and when\n"
    "  publish        write the book as a static web site into a folder\n"
    "  sync           share the book with other keepers through a git remote\n"
    "  merge          merge two copies of a store file or a history (git's driver)\n"
    "\n"
    "Exit status: 0 saved; 1 a write failed; 2 not started (an argument, no\n"
    "terminal, no book, a book that cannot be read or is open elsewhere); 130\n"
    "Ctrl-C; 128+N ended by signal N, the journal kept.\n"
    "\n"
    "  --new           start a new book in a BOOK_DIR that holds none, making\n"
    "                  it, its parents and its save/ where missing\n"
    "  -h, --help      show this text\n"
    "  -V, --version   show the version\n"
    "\n"
    "The keys, the files and the exit statuses: man varnatek\n";

enum ScreenOptionCode : int {
  kVersionCode = 'V',
  kNewCode = kFirstLongCode,
};

// Runs getopt_long over arguments: calls take for every option in order, and
// leaves the operands (every argument that is not an option, in their order)
// in operands. The first error stops it.
ParseFailure ReadOptions(const std::vector<std::string>& arguments, std::span<const OptionRule> rules,
                         std::string_view usage,
                         const std::function<ParseFailure(int code, const char* value)>& take,
                         std::vector<std::string>& operands) {
  std::vector<option> long_options;
  std::string short_options = ":";  // ':' for a missing value, and no messages of its own
  for (const OptionRule& rule : rules) {
    long_options.push_back(
        {rule.name, rule.takes_value ? required_argument : no_argument, nullptr, rule.code});
    if (rule.code < kFirstLongCode) short_options += static_cast<char>(rule.code);
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long permutes the array it is given, so it gets a copy.
  std::vector<std::string> copies{"varnatek"};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  const auto error = [&](std::string message) { return UsageError{std::move(message), std::string(usage)}; };
  // The option getopt_long stopped at, as the user typed it.
  const auto typed = [&]() -> std::string {
    const char* last = argv[optind - 1];
    if (std::string_view(last).starts_with("--")) return last;
    return std::string("-") + static_cast<char>(optopt);
  };
  opterr = 0;
  optind = 0;  // glibc: start afresh, whatever an earlier parse left
  while (true) {
    const int code = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    if (code == '?') return error("unexpected argument \"" + typed() + "\"");
    if (code == ':') return error("option \"" + typed() + "\" needs a value");
    if (ParseFailure failed = take(code, optarg)) return failed;
  }
  for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
  for (const std::string& operand : operands)
    if (operand.empty()) return error("an empty argument names no directory");
  return std::nullopt;
}

// Both parts bring their own newlines, so nothing goes between them.
std::string HelpText(std::string_view usage, std::string_view help) {
  return std::string(usage) + std::string(help);
}

}  // namespace

int PrintParseOutcome(const TextOutput& text, const Streams& streams) {
  return WriteOutput(text.text, streams);
}

int PrintParseOutcome(const UsageError& error, const Streams& streams) {
  PrintError(streams.err, error.message);
  std::fputs(error.usage.c_str(), streams.err);
  return kNotDoneStatus;
}

ParseFailure TakeOperands(const std::vector<std::string>& operands, std::string_view usage,
                          std::initializer_list<std::optional<std::string>*> into) {
  if (operands.size() > into.size())
    return UsageError{"unexpected argument \"" + operands[into.size()] + "\"", std::string(usage)};
  std::size_t i = 0;
  for (std::optional<std::string>* target : into) {
    if (i < operands.size()) *target = operands[i];
    ++i;
  }
  return std::nullopt;
}

// The option and wants have to read as one sentence: "--wait" with "seconds from 0 to 86400" and
// the value "1h" gives: --wait takes seconds from 0 to 86400, not "1h".
UsageError BadValue(const char* option, std::string_view wants, std::string_view value,
                    std::string_view usage) {
  return {std::string(option) + " takes " + std::string(wants) + ", not \"" + std::string(value) + "\"",
          std::string(usage)};
}

// A plain decimal number from 0 to most, or nullopt. The limit of six characters means that a most
// above 999999 could not be reached.
std::optional<int> ParseCount(std::string_view text, int most) {
  int number = 0;
  // A leading zero is refused unless it is the whole number: "0" passes, "07" does not.
  if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops quietly at the first character that is no digit, so "12x" is caught by end.
  // It reads a minus sign, which the test for a negative number catches, and it does not accept a
  // plus sign, so "+5" fails with an error.
  if (error != std::errc() || end != text.data() + text.size() || number < 0 || number > most)
    return std::nullopt;
  return number;
}

std::optional<std::variant<TextOutput, UsageError>> ReadSubcommand(
    const std::vector<std::string>& arguments, std::span<const OptionRule> rules, std::string_view usage,
    std::string_view help, const std::function<ParseFailure(int code, std::string_view value)>& take,
    std::vector<std::string>& operands) {
  bool wants_help = false;
  const ParseFailure failure = ReadOptions(
      arguments, rules, usage,
      [&](int code, const char* value) -> ParseFailure {
        if (code == kHelpCode) {
          wants_help = true;
          return std::nullopt;
        }
        return take(code, value ? value : "");
      },
      operands);
  if (failure) return *failure;
  if (wants_help) return TextOutput{HelpText(usage, help)};
  return std::nullopt;
}

Parsed<ScreenCommand> ParseScreen(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {
      {"new", false, kNewCode}, {"help", false, kHelpCode}, {"version", false, kVersionCode}};
  ScreenCommand command;
  int help = 0, version = 0;
  std::vector<std::string> operands;
  ParseFailure failure = ReadOptions(
      arguments, kOptions, kProgramUsage,
      [&](int code, const char*) -> ParseFailure {
        if (code == kNewCode) command.new_book = true;
        if (code == kHelpCode) ++help;
        if (code == kVersionCode) ++version;
        return std::nullopt;
      },
      operands);
  if (failure) return *failure;
  // --help and --version stand alone.
  if (help + version > 0) {
    if (arguments.size() == 1 && help + version == 1) {
      if (help) return TextOutput{HelpText(kProgramUsage, kProgramHelp)};
      return TextOutput{std::string("varnatek ") + kPackageVersion + " (" + kVersionText + ")\n"};
    }
    const std::string& other = arguments[0] == "-h" || arguments[0] == "--help" || arguments[0] == "-V" ||
                                       arguments[0] == "--version"
                                   ? arguments[1]
                                   : arguments[0];
    return UsageError{"unexpected argument \"" + other + "\"", std::string(kProgramUsage)};
  }
  failure = TakeOperands(operands, kProgramUsage, {&command.book_dir});
  if (failure) return *failure;
  return command;
}

}  // namespace varnatek
