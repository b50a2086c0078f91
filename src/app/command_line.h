// The command line: what every command's parser shares (getopt_long over an
// option table, the operands, the help text and the usage errors in the
// program's words), and the full-screen program's own options with the
// program's usage. Parsing is a pure function of the arguments: it reads no
// file and prints nothing, so that the tests can try any arguments. Each
// subcommand's options, usage and runner live in a file of their own.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/messages.h"

namespace varnatek {

inline constexpr char kVersionText[] = "Varnatek V1.2I";
// The package's version, from the build (CMake's project version); --version
// gives it beside the program's own title.
inline constexpr char kPackageVersion[] = VARNATEK_PACKAGE_VERSION;

// --help or --version: the text for standard output.
struct TextOutput {
  std::string text;
};

// Arguments that do not make a command: one line for the error stream
// (without the program's "varnatek: ") and the usage to follow it, status 2.
struct UsageError {
  std::string message;
  std::string usage;
};

// What a command's arguments come to.
template <typename Command>
using Parsed = std::variant<Command, TextOutput, UsageError>;

// A text for standard output, or a usage error on the error stream with
// status 2; any other outcome is the command's to run, which the dispatch
// does.
int PrintParseOutcome(const TextOutput& text, const Streams& streams);
int PrintParseOutcome(const UsageError& error, const Streams& streams);

// One option of a table: a long name, whether it takes a value, and its code
// (a character for one that also has a short form, -h; 256 and above for
// the others).
struct OptionRule {
  const char* name;
  bool takes_value;
  int code;
};
inline constexpr int kHelpCode = 'h';
inline constexpr int kFirstLongCode = 256;

using ParseFailure = std::optional<UsageError>;

// A subcommand's options read with getopt_long: take gets each option but
// --help in order, operands get the arguments that are not options. nullopt
// to go on with the operands, or else what the arguments come to (the help
// text, or the first usage error).
std::optional<std::variant<TextOutput, UsageError>> ReadSubcommand(
    const std::vector<std::string>& arguments, std::span<const OptionRule> rules, std::string_view usage,
    std::string_view help, const std::function<ParseFailure(int code, std::string_view value)>& take,
    std::vector<std::string>& operands);

// The operands put into the places a command has, the first one beyond them
// refused by name.
ParseFailure TakeOperands(const std::vector<std::string>& operands, std::string_view usage,
                          std::initializer_list<std::optional<std::string>*> into);

// "OPTION takes WANTS, not "VALUE"".
UsageError BadValue(const char* option, std::string_view wants, std::string_view value,
                    std::string_view usage);

// A count written in digits without a leading zero, 0 to most.
std::optional<int> ParseCount(std::string_view text, int most);

// The level the user typed for --level, 1 to 90.
inline constexpr std::string_view kLevelWants = "a level from 1 to 90";

// varnatek [--new] [BOOK_DIR]: the full-screen program. Without BOOK_DIR it
// works on the current directory and starts the default book where there is
// none; a BOOK_DIR without a book is refused unless new_book.
struct ScreenCommand {
  std::optional<std::string> book_dir;
  bool new_book = false;
};

// The program's arguments when the first one names no subcommand: the
// full-screen program, --help (the program's usage and help) or --version.
Parsed<ScreenCommand> ParseScreen(const std::vector<std::string>& arguments);

}  // namespace varnatek
