// The command line as a table: what each list of arguments becomes, and the
// hostile ones, each of which must come back as a usage error naming what
// was wrong, never as a command.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/export_command.h"
#include "app/history_command.h"
#include "app/import_command.h"
#include "app/publish_command.h"

namespace varnatek {
namespace {

using Arguments = std::vector<std::string>;

// What the arguments come to: the parser of the subcommand they begin with
// gets the rest, and the full-screen program's gets them all.
using AnyParsed = std::variant<ScreenCommand, ImportCommand, ExportCommand, HistoryCommand, PublishCommand,
                               TextOutput, UsageError>;

template <typename C>
AnyParsed Widen(const Parsed<C>& parsed) {
  return std::visit([](const auto& alternative) -> AnyParsed { return alternative; }, parsed);
}

AnyParsed Parse(const Arguments& arguments) {
  const Arguments rest = arguments.empty() ? Arguments{} : Arguments(arguments.begin() + 1, arguments.end());
  if (!arguments.empty()) {
    if (arguments[0] == "import") return Widen(ParseImport(rest));
    if (arguments[0] == "export") return Widen(ParseExport(rest));
    if (arguments[0] == "history") return Widen(ParseHistoryArguments(rest));
    if (arguments[0] == "publish") return Widen(ParsePublish(rest));
  }
  return Widen(ParseScreen(arguments));
}

template <typename T>
T Expect(const Arguments& arguments) {
  const AnyParsed command = Parse(arguments);
  const T* parsed = std::get_if<T>(&command);
  if (parsed == nullptr) {
    std::string shown;
    for (const std::string& a : arguments) shown += "[" + a + "]";
    ADD_FAILURE() << shown << " parsed as alternative " << command.index();
    return T{};
  }
  return *parsed;
}

// Without a subcommand word the arguments mean the full-screen program. The directory may be left
// out, which leaves book_dir unset, and --new may stand before or after it.
TEST(ParseCommandLine, TheFullScreenProgram) {
  EXPECT_FALSE(Expect<ScreenCommand>({}).book_dir);
  EXPECT_EQ(Expect<ScreenCommand>({"game/book"}).book_dir, "game/book");
  EXPECT_FALSE(Expect<ScreenCommand>({"game/book"}).new_book);
  const ScreenCommand fresh = Expect<ScreenCommand>({"--new", "d"});
  EXPECT_TRUE(fresh.new_book);
  EXPECT_EQ(fresh.book_dir, "d");
  EXPECT_TRUE(Expect<ScreenCommand>({"d", "--new"}).new_book);
  // A directory named like a subcommand or an option.
  EXPECT_EQ(Expect<ScreenCommand>({"./import"}).book_dir, "./import");
  // After "--" a word is taken as a directory, whether it begins with a dash or spells a
  // subcommand.
  EXPECT_EQ(Expect<ScreenCommand>({"--", "-dir"}).book_dir, "-dir");
  EXPECT_EQ(Expect<ScreenCommand>({"--", "import"}).book_dir, "import");
}

TEST(ParseCommandLine, HelpAndVersionStandAlone) {
  EXPECT_TRUE(Expect<TextOutput>({"--help"}).text.starts_with("Usage: varnatek [--new] [BOOK_DIR]\n"));
  EXPECT_EQ(Expect<TextOutput>({"-h"}).text, Expect<TextOutput>({"--help"}).text);
  // The package's version and the program's own title.
  const std::string version = std::string("varnatek ") + VARNATEK_PACKAGE_VERSION + " (Varnatek V1.2I)\n";
  EXPECT_EQ(Expect<TextOutput>({"-V"}).text, version);
  EXPECT_EQ(Expect<TextOutput>({"--version"}).text, version);
  EXPECT_TRUE(Expect<TextOutput>({"import", "--help"}).text.starts_with("Usage: varnatek import "));
  EXPECT_TRUE(Expect<TextOutput>({"export", "-h"}).text.starts_with("Usage: varnatek export "));
  EXPECT_NE(Expect<TextOutput>({"--help"}).text.find("export "), std::string::npos);
}

// The program's usage shows every form each subcommand's own usage gives
// (wrapped where its lines are wider).
TEST(ParseCommandLine, TheProgramsUsageHoldsEverySubcommandsUsage) {
  const auto folded = [](std::string_view text) {
    std::string words;
    for (const char c : text)
      if (c != ' ' && c != '\n')
        words += c;
      else if (!words.empty() && words.back() != ' ')
        words += ' ';
    return words;
  };
  const std::string help = Expect<TextOutput>({"--help"}).text;
  const std::string program = folded(help.substr(0, help.find("\n\n")));
  for (const char* subcommand : {"import", "export", "history", "publish"}) {
    const std::string own = Expect<TextOutput>({subcommand, "--help"}).text;
    ASSERT_TRUE(own.starts_with("Usage: ")) << subcommand;
    const std::string usage = folded(own.substr(7, own.find("\n\n") - 7));
    EXPECT_NE(program.find(usage), std::string::npos) << subcommand << ": " << usage;
  }
}

TEST(ParseCommandLine, Import) {
  const ImportCommand plain = Expect<ImportCommand>({"import"});
  EXPECT_FALSE(plain.stats);
  EXPECT_FALSE(plain.dry_run);
  EXPECT_FALSE(plain.wait_seconds);
  EXPECT_FALSE(plain.book_dir);
  const ImportCommand full =
      Expect<ImportCommand>({"import", "--stats", "s.txt", "book", "--dry-run", "--wait=30"});
  EXPECT_EQ(full.stats, "s.txt");
  EXPECT_TRUE(full.dry_run);
  EXPECT_EQ(full.wait_seconds, 30);
  EXPECT_EQ(full.book_dir, "book");
  EXPECT_EQ(Expect<ImportCommand>({"import", "--wait", "0"}).wait_seconds, 0);
  // The longest wait is a day; one second more is refused (below).
  EXPECT_EQ(Expect<ImportCommand>({"import", "--wait", "86400"}).wait_seconds, 86400);
  EXPECT_EQ(Expect<ImportCommand>({"import", "--", "--stats"}).book_dir, "--stats");
  EXPECT_FALSE(plain.watch || plain.publish || plain.title);
  const ImportCommand watch =
      Expect<ImportCommand>({"import", "--watch", "--publish", "site", "--title=Game night", "book"});
  EXPECT_TRUE(watch.watch);
  EXPECT_EQ(watch.publish, "site");
  EXPECT_EQ(watch.title, "Game night");
  EXPECT_EQ(watch.book_dir, "book");
  EXPECT_EQ(watch.refresh_seconds, 0);
  EXPECT_EQ(Expect<ImportCommand>({"import", "--watch", "--publish", "s", "--refresh", "30"}).refresh_seconds, 30);
  // A plain import may publish and wait; only the watch waits for ever.
  const ImportCommand publish = Expect<ImportCommand>({"import", "--wait", "5", "--publish", "site"});
  EXPECT_FALSE(publish.watch);
  EXPECT_EQ(publish.publish, "site");
}

TEST(ParseCommandLine, Export) {
  const ExportCommand plain = Expect<ExportCommand>({"export"});
  EXPECT_EQ(plain.format, ExportFormat::kCsv);
  EXPECT_FALSE(plain.level);
  EXPECT_FALSE(plain.totals);
  const ExportCommand level = Expect<ExportCommand>({"export", "--format", "json", "--level", "55", "b"});
  EXPECT_EQ(level.format, ExportFormat::kJson);
  EXPECT_EQ(level.level, 54);  // the slot of OLP 1
  EXPECT_EQ(level.book_dir, "b");
  EXPECT_EQ(Expect<ExportCommand>({"export", "--level=1"}).level, 0);
  EXPECT_EQ(Expect<ExportCommand>({"export", "--level", "90"}).level, 89);
  EXPECT_TRUE(Expect<ExportCommand>({"export", "--totals", "--format=csv"}).totals);
  EXPECT_FALSE(plain.all);
  const ExportCommand all = Expect<ExportCommand>({"export", "--totals", "--all"});
  EXPECT_TRUE(all.all && all.totals);
}

TEST(ParseCommandLine, HistoryAndPublishForTheirRunners) {
  const HistoryCommand history = Expect<HistoryCommand>(
      {"history", "--player", "Ayla", "--level", "4", "--since", "2024-02-29", "--format", "json", "b"});
  EXPECT_EQ(history.player, "Ayla");
  EXPECT_EQ(history.level, 3);
  EXPECT_EQ(history.since, "2024-02-29");
  EXPECT_EQ(history.format, HistoryCommand::Format::kJson);
  EXPECT_EQ(history.book_dir, "b");
  EXPECT_EQ(Expect<HistoryCommand>({"history"}).format, HistoryCommand::Format::kText);
  EXPECT_FALSE(Expect<HistoryCommand>({"history"}).book_dir);

  const PublishCommand publish = Expect<PublishCommand>({"publish", "--title", "Our book", "site", "b"});
  EXPECT_EQ(publish.title, "Our book");
  EXPECT_EQ(publish.out_dir, "site");
  EXPECT_EQ(publish.book_dir, "b");
  EXPECT_FALSE(Expect<PublishCommand>({"publish", "site"}).book_dir);
  EXPECT_EQ(Expect<PublishCommand>({"publish", "site"}).refresh_seconds, 0);
  EXPECT_EQ(Expect<PublishCommand>({"publish", "--refresh=86400", "site"}).refresh_seconds, 86400);
}

// Each is refused with a message that names the fault, and the usage of the
// command it was meant for.
TEST(ParseCommandLine, RefusesHostileArguments) {
  const std::string long_argument(100000, 'x');
  const struct {
    Arguments arguments;
    std::string message;
    std::string usage_begins;
  } cases[] = {
      {{"--frobnicate"}, "unexpected argument \"--frobnicate\"", "Usage: varnatek [--new]"},
      {{"-x"}, "unexpected argument \"-x\"", "Usage: varnatek [--new]"},
      {{"--help", "--version"}, "unexpected argument \"--version\"", "Usage: varnatek [--new]"},
      {{"-h", "-V"}, "unexpected argument \"-V\"", "Usage: varnatek [--new]"},
      {{"--help", "dir"}, "unexpected argument \"dir\"", "Usage: varnatek [--new]"},
      {{"one", "two"}, "unexpected argument \"two\"", "Usage: varnatek [--new]"},
      {{"--", "one", "two"}, "unexpected argument \"two\"", "Usage: varnatek [--new]"},
      {{""}, "an empty argument names no directory", "Usage: varnatek [--new]"},
      {{"--new=yes"}, "unexpected argument \"--new=yes\"", "Usage: varnatek [--new]"},
      {{long_argument, "b"}, "unexpected argument \"b\"", "Usage: varnatek [--new]"},
      {{"--" + long_argument}, "unexpected argument \"--" + long_argument + "\"", "Usage: varnatek [--new]"},
      {{"import", "--dry-run", "a", "b"}, "unexpected argument \"b\"", "Usage: varnatek import"},
      {{"import", "--stats"}, "option \"--stats\" needs a value", "Usage: varnatek import"},
      {{"import", "--stats", ""}, "--stats takes a file name, not \"\"", "Usage: varnatek import"},
      {{"import", "--publish", ""}, "--publish takes a directory name, not \"\"", "Usage: varnatek import"},
      {{"import", "--wait", "-1"},
       "--wait takes seconds from 0 to 86400, not \"-1\"",
       "Usage: varnatek import"},
      {{"import", "--wait", "86401"},
       "--wait takes seconds from 0 to 86400, not \"86401\"",
       "Usage: varnatek import"},
      {{"import", "--wait", "1e3"},
       "--wait takes seconds from 0 to 86400, not \"1e3\"",
       "Usage: varnatek import"},
      {{"import", "--level", "4"}, "unexpected argument \"--level\"", "Usage: varnatek import"},
      {{"import", "--refresh", "30"}, "--refresh needs --publish", "Usage: varnatek import"},
      {{"import", "--publish", "s", "--refresh", "0"},
       "--refresh takes seconds from 1 to 86400, not \"0\"",
       "Usage: varnatek import"},
      {{"publish", "--refresh", "86401", "s"},
       "--refresh takes seconds from 1 to 86400, not \"86401\"",
       "Usage: varnatek publish"},
      {{"publish", "--refresh", "", "s"}, "--refresh takes seconds from 1 to 86400, not \"\"", "Usage: varnatek publish"},
      {{"import", ""}, "an empty argument names no directory", "Usage: varnatek import"},
      {{"export", "--format"}, "option \"--format\" needs a value", "Usage: varnatek export"},
      {{"export", "--format", "xml"}, "--format takes csv or json, not \"xml\"", "Usage: varnatek export"},
      {{"export", "--format="}, "--format takes csv or json, not \"\"", "Usage: varnatek export"},
      {{"export", "--level", "0"}, "--level takes a level from 1 to 90, not \"0\"", "Usage: varnatek export"},
      {{"export", "--level", "91"},
       "--level takes a level from 1 to 90, not \"91\"",
       "Usage: varnatek export"},
      {{"export", "--level", "04"},
       "--level takes a level from 1 to 90, not \"04\"",
       "Usage: varnatek export"},
      {{"export", "--level", " 4"},
       "--level takes a level from 1 to 90, not \" 4\"",
       "Usage: varnatek export"},
      {{"export", "--level", ""}, "--level takes a level from 1 to 90, not \"\"", "Usage: varnatek export"},
      {{"export", "--level", long_argument},
       "--level takes a level from 1 to 90, not \"" + long_argument + "\"",
       "Usage: varnatek export"},
      {{"export", "--level", "4", "--totals"},
       "--level and --totals do not go together",
       "Usage: varnatek export"},
      {{"export", "--dry-run"}, "unexpected argument \"--dry-run\"", "Usage: varnatek export"},
      {{"history", "--since", "2023-02-29"},
       "--since takes a date YYYY-MM-DD, not \"2023-02-29\"",
       "Usage: varnatek history"},
      {{"history", "--since", "2024-13-01"},
       "--since takes a date YYYY-MM-DD, not \"2024-13-01\"",
       "Usage: varnatek history"},
      {{"history", "--format", "csv", "a", "b"}, "unexpected argument \"b\"", "Usage: varnatek history"},
      {{"publish"}, "missing OUT_DIR", "Usage: varnatek publish"},
      {{"publish", "a", "b", "c"}, "unexpected argument \"c\"", "Usage: varnatek publish"},
  };
  for (const auto& c : cases) {
    const AnyParsed command = Parse(c.arguments);
    const UsageError* error = std::get_if<UsageError>(&command);
    const std::string shown = c.arguments.empty() ? "" : c.arguments.back().substr(0, 40);
    ASSERT_NE(error, nullptr) << shown;
    EXPECT_EQ(error->message, c.message) << shown;
    EXPECT_TRUE(error->usage.starts_with(c.usage_begins)) << shown << ": " << error->usage;
  }
}

}  // namespace
}  // namespace varnatek
