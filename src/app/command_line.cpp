// The command line, read with getopt_long: options in any order before and
// after the operands, "--" before an operand that begins with "-", a long
// option's value after "=" or as the next argument. getopt_long's own
// messages are turned off: every error comes back in the program's words.
#include "app/command_line.h"

#include <getopt.h>

#include <charconv>
#include <functional>
#include <span>

#include "book/script_form.h"

namespace varnatek {
namespace {

constexpr std::string_view kProgramUsage =
    "Usage: varnatek [--new] [BOOK_DIR]\n"
    "       varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR]\n"
    "       varnatek export [--format csv|json] [--level N | --totals] [--all]\n"
    "                       [BOOK_DIR]\n"
    "       varnatek history [--player NAME] [--level N] [--since DATE]\n"
    "                        [--format text|csv|json] [BOOK_DIR]\n"
    "       varnatek publish [--title TEXT] OUT_DIR [BOOK_DIR]\n"
    "       varnatek import --help | export --help | history --help | publish --help\n"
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
    "                 player view); it must exist for S, L and X, the program\n"
    "                 never creates it\n"
    "  NNlvl.txt      level lists, written by X in the multiplayer view; NN is the\n"
    "                 level's index from 0 in two characters: \" 0lvl.txt\" (a blank\n"
    "                 and 0) for 1 INT, \"90lvl.txt\" for the internal totals\n"
    "  varnatek.log   the history: one line for each time a save changed, appended\n"
    "A BOOK_DIR that holds no book (neither varnatek.dat nor varnatek.jnl) is\n"
    "refused; --new starts the default book there. Started without BOOK_DIR in a\n"
    "directory without a book, the program starts the default book.\n"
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
    "\n"
    "Exit status: 0 saved; 1 a write failed; 2 not started (an argument, no\n"
    "terminal, no book, a book that cannot be read or is open elsewhere); 130\n"
    "Ctrl-C; 128+N ended by signal N, the journal kept.\n"
    "\n"
    "  --new           start the default book in a BOOK_DIR that holds none\n"
    "  -h, --help      show this text\n"
    "  -V, --version   show the version\n"
    "\n"
    "The keys, the files and the exit statuses: man varnatek\n";

constexpr std::string_view kImportUsage =
    "Usage: varnatek import [--stats FILE] [--dry-run] [--wait SECONDS] [BOOK_DIR]\n";
constexpr std::string_view kImportHelp =
    "\n"
    "Imports the game's statistics file into the book in BOOK_DIR (by default the\n"
    "current directory) and saves it, as I and Esc do in the program: the times\n"
    "merged, a time of the record rows (1 and 2) lowered where another player's is\n"
    "better (an empty one stays empty), the players below row 10 ordered by their\n"
    "internal total; the old store file kept as varnatek.bak.\n"
    "When nothing changed, the store file is not written.\n"
    "\n"
    "Prints one line per time that changed, tab-separated: the level, the name,\n"
    "the old time and the new one (\"4 INT\tAyla\tDNF\t59.06\"); nothing when\n"
    "nothing changed. Players are followed by name through the ordering.\n"
    "\n"
    "  --stats FILE      the statistics file, relative to where the command is\n"
    "                    typed (default BOOK_DIR/../stats.txt)\n"
    "  --dry-run         print the changes and write nothing\n"
    "  --wait SECONDS    wait up to SECONDS (0 to 86400) for a program that has\n"
    "                    the book open to leave it (default: refuse at once)\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 done (whether or not anything changed); 1 the save failed,\n"
    "the old store file untouched; 2 not done (an argument, no book, the book\n"
    "open in another program, a recovery journal waiting, a file that cannot be\n"
    "read, a statistics file without a level).\n";

constexpr std::string_view kExportUsage =
    "Usage: varnatek export [--format csv|json] [--level N | --totals] [--all] [BOOK_DIR]\n";
constexpr std::string_view kExportHelp =
    "\n"
    "Writes the book in BOOK_DIR (by default the current directory) to standard\n"
    "output, as it was last saved: it takes no lock, never reads the recovery\n"
    "journal and writes no file, so it may run while the program is open.\n"
    "\n"
    "CSV (RFC 4180, CRLF, UTF-8, a header row): one row per player in use (a\n"
    "name other than \"Player N\" or a time), in row order: row, name, the 90\n"
    "levels' times in hundredths (empty for none), the internal, OLP and total\n"
    "sums (10:00.00 for each missing time). JSON: the form's version (1), the\n"
    "program, the levels (number, label) and the players (row, name, times with\n"
    "null for none, internal, olp, total).\n"
    "\n"
    "  --format csv|json   the form (default csv)\n"
    "  --level N           the ranking of level N (1 to 90; 55 to 90 are OLP 1 to\n"
    "                      36) of every player with a time there, as the\n"
    "                      multiplayer view ranks it: rank (none for the record\n"
    "                      rows 1 and 2), row, name, time, difference to the\n"
    "                      first in hundredths (empty or null for the first)\n"
    "  --totals            the internal and the OLP total rankings, the same way\n"
    "  --all               every one of the 100 rows, also those not in use (in a\n"
    "                      ranking: those without a time there, after the rest)\n"
    "  -h, --help          show this text\n"
    "\n"
    "Exit status: 0 done; 1 standard output could not be written; 2 not done\n"
    "(an argument, no book, a store file that cannot be read).\n";

constexpr std::string_view kHistoryUsage =
    "Usage: varnatek history [--player NAME] [--level N] [--since DATE] [--format text|csv|json] "
    "[BOOK_DIR]\n";
constexpr std::string_view kHistoryHelp =
    "\n"
    "Prints the history of the book in BOOK_DIR (by default the current\n"
    "directory), varnatek.log, oldest first: for each time a save changed, when,\n"
    "the level, the player's name, the old time and the new one, and what made\n"
    "the change (import, typed, player file, emptied, renamed, session). It takes\n"
    "no lock and writes no file.\n"
    "\n"
    "  --player NAME        the entries of that name (old names included)\n"
    "  --level N            the entries of level N (1 to 90)\n"
    "  --since DATE         the entries from that local day YYYY-MM-DD on\n"
    "  --format text|csv|json  columns for a person (default), CSV or JSON as\n"
    "                       varnatek export writes them\n"
    "  -h, --help           show this text\n"
    "\n"
    "Exit status: 0 done (also when nothing matched); 1 standard output could\n"
    "not be written; 2 not done (an argument, no book, a history that cannot be\n"
    "read).\n";
constexpr std::string_view kPublishUsage = "Usage: varnatek publish [--title TEXT] OUT_DIR [BOOK_DIR]\n";
constexpr std::string_view kPublishHelp =
    "\n"
    "Writes the book in BOOK_DIR (by default the current directory), as it was\n"
    "last saved, as a static web site into OUT_DIR (relative to where the\n"
    "command is typed; made with its folders where it is not there): index.html\n"
    "with the total rankings and the newest records, a page per level and per\n"
    "named player, one stylesheet, no script. It takes no lock on the book and\n"
    "never writes it; a second publish into the same OUT_DIR waits for the first\n"
    "(up to 60 seconds). The same book and history give the same files; a file\n"
    "that did not change is not written again, and the pages of players no\n"
    "longer in the book are removed (the manifest varnatek-site.txt lists what\n"
    "publish made; nothing else in OUT_DIR is touched, and nothing is written\n"
    "through a symbolic link in it). One line on standard error then says how\n"
    "many files the site has and how many changed.\n"
    "\n"
    "  --title TEXT   the site's title\n"
    "  -h, --help     show this text\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be written; 2 not done (an\n"
    "argument, no book, a book or history that cannot be read, OUT_DIR that is\n"
    "not a directory, another publish that kept OUT_DIR for the whole wait).\n";

// Long options that take a value and are only long get codes above any
// character; -h and -V are their own codes.
enum OptionCode : int {
  kHelpCode = 'h',
  kVersionCode = 'V',
  kNewCode = 256,
  kStatsCode,
  kDryRunCode,
  kWaitCode,
  kFormatCode,
  kLevelCode,
  kTotalsCode,
  kAllCode,
  kPlayerCode,
  kSinceCode,
  kTitleCode,
};

struct OptionRule {
  const char* name;
  bool takes_value;
  int code;
};

using Outcome = std::optional<UsageError>;

// Runs getopt_long over arguments[first...]: calls take for every option in
// order, and leaves the operands (every argument that is not an option, in
// their order) in operands. The first error stops it.
Outcome ReadOptions(const std::vector<std::string>& arguments, std::size_t first,
                    std::span<const OptionRule> rules, std::string_view usage,
                    const std::function<Outcome(int code, const char* value)>& take,
                    std::vector<std::string>& operands) {
  std::vector<option> long_options;
  std::string short_options = ":";  // ':' for a missing value, and no messages of its own
  for (const OptionRule& rule : rules) {
    long_options.push_back(
        {rule.name, rule.takes_value ? required_argument : no_argument, nullptr, rule.code});
    if (rule.code < 256) short_options += static_cast<char>(rule.code);
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long permutes the array it is given, so it gets a copy.
  std::vector<std::string> copies{"varnatek"};
  copies.insert(copies.end(), arguments.begin() + static_cast<std::ptrdiff_t>(first), arguments.end());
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
    if (Outcome failed = take(code, optarg)) return failed;
  }
  for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
  for (const std::string& operand : operands)
    if (operand.empty()) return error("an empty argument names no directory");
  return std::nullopt;
}

// The operands beyond what a command takes are refused one by one, the
// first of them named.
Outcome TakeOperands(const std::vector<std::string>& operands, std::string_view usage,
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

UsageError BadValue(const char* option, std::string_view wants, std::string_view value,
                    std::string_view usage) {
  return {std::string(option) + " takes " + std::string(wants) + ", not \"" + std::string(value) + "\"",
          std::string(usage)};
}

std::optional<int> ParseCount(std::string_view text, int most) {
  int number = 0;
  if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 0 || number > most)
    return std::nullopt;
  return number;
}

constexpr std::string_view kLevelWants = "a level from 1 to 90";

template <typename Parsed>
Command Finish(Outcome outcome, Parsed parsed) {
  if (outcome) return *outcome;
  return parsed;
}

std::string HelpText(std::string_view usage, std::string_view help) {
  return std::string(usage) + std::string(help);
}

// What every subcommand's parser shares: its options read (take gets each
// but --help), and nullopt to go on with the operands, or else what the
// arguments come to: the help text, or a usage error.
std::optional<Command> ReadSubcommand(const std::vector<std::string>& arguments,
                                      std::span<const OptionRule> rules, std::string_view usage,
                                      std::string_view help_text,
                                      const std::function<Outcome(int code, std::string_view value)>& take,
                                      std::vector<std::string>& operands) {
  bool help = false;
  const Outcome outcome = ReadOptions(
      arguments, 1, rules, usage,
      [&](int code, const char* value) -> Outcome {
        if (code == kHelpCode) {
          help = true;
          return std::nullopt;
        }
        return take(code, value ? value : "");
      },
      operands);
  if (outcome) return *outcome;
  if (help) return TextOutput{HelpText(usage, help_text)};
  return std::nullopt;
}

Command ParseImport(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"stats", true, kStatsCode},
                                            {"dry-run", false, kDryRunCode},
                                            {"wait", true, kWaitCode},
                                            {"help", false, kHelpCode}};
  ImportCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> Outcome {
    if (code == kStatsCode) {
      if (value.empty()) return BadValue("--stats", "a file name", value, kImportUsage);
      command.stats = value;
    }
    if (code == kDryRunCode) command.dry_run = true;
    if (code == kWaitCode) {
      command.wait_seconds = ParseCount(value, 86400);
      if (!command.wait_seconds) return BadValue("--wait", "seconds from 0 to 86400", value, kImportUsage);
    }
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kImportUsage, kImportHelp, take, operands))
    return *done;
  const Outcome outcome = TakeOperands(operands, kImportUsage, {&command.book_dir});
  return Finish(outcome, command);
}

Command ParseExport(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"format", true, kFormatCode},
                                            {"level", true, kLevelCode},
                                            {"totals", false, kTotalsCode},
                                            {"all", false, kAllCode},
                                            {"help", false, kHelpCode}};
  ExportCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> Outcome {
    if (code == kFormatCode) {
      if (value == "csv")
        command.format = ExportCommand::Format::kCsv;
      else if (value == "json")
        command.format = ExportCommand::Format::kJson;
      else
        return BadValue("--format", "csv or json", value, kExportUsage);
    }
    if (code == kLevelCode) {
      command.level = ParseScriptLevel(value);
      if (!command.level) return BadValue("--level", kLevelWants, value, kExportUsage);
    }
    if (code == kTotalsCode) command.totals = true;
    if (code == kAllCode) command.all = true;
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kExportUsage, kExportHelp, take, operands))
    return *done;
  if (command.level && command.totals)
    return UsageError{"--level and --totals do not go together", std::string(kExportUsage)};
  const Outcome outcome = TakeOperands(operands, kExportUsage, {&command.book_dir});
  return Finish(outcome, command);
}

Command ParseHistory(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"player", true, kPlayerCode},
                                            {"level", true, kLevelCode},
                                            {"since", true, kSinceCode},
                                            {"format", true, kFormatCode},
                                            {"help", false, kHelpCode}};
  HistoryCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> Outcome {
    if (code == kPlayerCode) command.player = value;
    if (code == kLevelCode) {
      command.level = ParseScriptLevel(value);
      if (!command.level) return BadValue("--level", kLevelWants, value, kHistoryUsage);
    }
    if (code == kSinceCode) {
      if (!ParseScriptDate(value)) return BadValue("--since", "a date YYYY-MM-DD", value, kHistoryUsage);
      command.since = value;
    }
    if (code == kFormatCode) {
      if (value == "text")
        command.format = HistoryCommand::Format::kText;
      else if (value == "csv")
        command.format = HistoryCommand::Format::kCsv;
      else if (value == "json")
        command.format = HistoryCommand::Format::kJson;
      else
        return BadValue("--format", "text, csv or json", value, kHistoryUsage);
    }
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kHistoryUsage, kHistoryHelp, take, operands))
    return *done;
  std::optional<std::string> book_dir;
  const Outcome outcome = TakeOperands(operands, kHistoryUsage, {&book_dir});
  command.book_dir = book_dir.value_or("");
  return Finish(outcome, command);
}

Command ParsePublish(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"title", true, kTitleCode}, {"help", false, kHelpCode}};
  PublishCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> Outcome {
    if (code == kTitleCode) command.title = value;
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kPublishUsage, kPublishHelp, take, operands))
    return *done;
  std::optional<std::string> out_dir, book_dir;
  Outcome outcome = TakeOperands(operands, kPublishUsage, {&out_dir, &book_dir});
  if (!outcome && !out_dir) outcome = UsageError{"missing OUT_DIR", std::string(kPublishUsage)};
  command.out_dir = out_dir.value_or("");
  command.book_dir = book_dir.value_or("");
  return Finish(outcome, command);
}

// A subcommand is its name, the first argument, and the parser of the rest.
struct Subcommand {
  std::string_view name;
  Command (*parse)(const std::vector<std::string>& arguments);
};
constexpr Subcommand kSubcommands[] = {
    {"import", ParseImport},
    {"export", ParseExport},
    {"history", ParseHistory},
    {"publish", ParsePublish},
};

Command ParseScreen(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {
      {"new", false, kNewCode}, {"help", false, kHelpCode}, {"version", false, kVersionCode}};
  ScreenCommand command;
  int help = 0, version = 0;
  std::vector<std::string> operands;
  Outcome outcome = ReadOptions(
      arguments, 0, kOptions, kProgramUsage,
      [&](int code, const char*) -> Outcome {
        if (code == kNewCode) command.new_book = true;
        if (code == kHelpCode) ++help;
        if (code == kVersionCode) ++version;
        return std::nullopt;
      },
      operands);
  if (outcome) return *outcome;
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
  outcome = TakeOperands(operands, kProgramUsage, {&command.book_dir});
  return Finish(outcome, command);
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& arguments) {
  if (!arguments.empty())
    for (const Subcommand& subcommand : kSubcommands)
      if (arguments[0] == subcommand.name) return subcommand.parse(arguments);
  return ParseScreen(arguments);
}

}  // namespace varnatek
