// Reading the game's statistics file: time lines, level headers, the poll
// for long imports, and what a read came to.
#include "exchange/stats_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/import.h"
#include "files/dos_text.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;
using testing::WriteText;

// DOS text, as the game writes it.
std::string Dos(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Preamble() {
  std::string text;
  for (int i = 1; i <= kStatisticsPreambleLines; ++i) text += "preamble line " + std::to_string(i) + "\n";
  return text;
}

// A time line in the game's layout.
std::string At(int minutes, int seconds, int hundredths, std::string_view name) {
  char line[80];
  std::snprintf(line, sizeof line, "    %02d:%02d:%02d    ", minutes, seconds, hundredths);
  return line + std::string(name) + "\n";
}

// A section: its header, its time lines and the blank line that ends it.
std::string Section(int number, const std::vector<std::string>& lines = {}) {
  std::string text = "Level " + std::to_string(number) + "\n";
  for (const auto& line : lines) text += line;
  return text + "\n";
}

// Sections from..to with no time lines.
std::string EmptySections(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += Section(n);
  return text;
}

TEST(ParseTimeLine, TakesTwoCharactersPerFieldAsTheyStand) {
  const struct {
    const char* line;
    std::uint32_t time;
    const char* name;
  } cases[] = {
      {"    01:14:42    Ayla\n", 7442, "Ayla"},
      {"01:14:42Ayla", 7442, "Ayla"},                  // white space on either side may be missing
      {"\t00:09:42 \t Ayla Smith 17\n", 942, "Ayla"},  // the name ends at white space
      {"99:99:99 Max\n", 603999, "Max"},               // no range checks
      {"1 : 2: 3 Gap\n", 6203, "Gap"},                 // blanks inside a field are read as atoi does
      {"+1:-2:+3 Sign\n", 5803, "Sign"},               // each field is signed
      {"ab:1x:-- Junk\n", 100, "Junk"},                // no digits give 0
      {"-9:00:00 Wrap\n", static_cast<std::uint32_t>(-54000), "Wrap"},  // 32-bit arithmetic wraps
      {"00:00:00 Zero\n", 0, "Zero"},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseTimeLine(c.line);
    ASSERT_TRUE(parsed) << c.line;
    EXPECT_EQ(parsed->time, c.time) << c.line;
    EXPECT_EQ(parsed->name, c.name) << c.line;
  }
}

TEST(ParseTimeLine, RefusesLinesThatLackAnItem) {
  for (const char* line : {
           " 1:14:42 Ayla\n",  // one-digit minutes: the blank is leading white space
           "01:14:42\n",       // no name
           "01:14:42    \n",   // no name
           "01-14-42 Ayla\n",  // wrong separators
           "01:14:4",          // a field cut short
           "Level 2\n",
           "\n",
           "",
       })
    EXPECT_FALSE(ParseTimeLine(line)) << line;
  EXPECT_FALSE(ParseTimeLine(std::string("01:14:42 \0Ayla\n", 15)));  // the line ends at a NUL
}

TEST(IsLevelHeader, LooksAtTheFirstWordOnly) {
  for (const char* line : {"Level 1\n", "   Level\n", "\tLevels of fun\n", "Level5", "Level:"})
    EXPECT_TRUE(IsLevelHeader(line)) << line;
  for (const char* line :
       {"level 1\n", "LEVEL 1\n", "Leve\n", "xLevel 1\n", "Lev el\n", "1 Level\n", "\n", ""})
    EXPECT_FALSE(IsLevelHeader(line)) << line;
}

class StatsImport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root_ / "book");
    book_ = MakeDefaultBook();
  }
  bool Import(std::string_view text) {
    WriteText(root_ / "stats.txt", Dos(text));
    return ImportStatistics(book_, StatisticsFile(root_ / "book")).opened;
  }
  std::uint32_t& Time(int row, int slot) { return book_.TimeTable[row][slot]; }

  TempDir root_;
  Book book_;
};

// A long read can be interrupted: the poll comes at least once every 64 KB,
// and what it throws ends the import where it is.
TEST_F(StatsImport, PollsEveryBlockAndStopsWhereThePollThrows) {
  const std::string no_header(1024 * 1024, 'x');  // one long line, no level header
  WriteText(root_ / "stats.txt", no_header);
  int polls = 0;
  EXPECT_TRUE(ImportStatistics(book_, StatisticsFile(root_ / "book"), [&] { ++polls; }).opened);
  EXPECT_GE(polls, static_cast<int>(no_header.size() / (64 * 1024)));

  struct Stop {};
  polls = 0;
  EXPECT_THROW(ImportStatistics(book_, StatisticsFile(root_ / "book"),
                                [&] {
                                  if (++polls == 3) throw Stop{};
                                }),
               Stop);
  EXPECT_EQ(polls, 3);
}

TEST_F(StatsImport, MissingFileChangesNothing) {
  Book before = book_;
  EXPECT_FALSE(ImportStatistics(book_, StatisticsFile(root_ / "book")).opened);
  std::filesystem::create_directory(root_ / "stats.txt");  // a directory of that name is no file either
  EXPECT_FALSE(ImportStatistics(book_, StatisticsFile(root_ / "book")).opened);
  EXPECT_EQ(book_.TimeTable, before.TimeTable);
}

// What the command line's import tells apart: the sections found, and line
// ends in the preamble, which a file whose lines end with CR alone lacks.
TEST_F(StatsImport, SaysWhatTheReadCameTo) {
  const std::filesystem::path file = root_ / "stats.txt";
  EXPECT_EQ(StatisticsFile(root_ / "book"), root_ / "book" / ".." / "stats.txt");
  StatisticsRead read = ImportStatistics(book_, file);
  EXPECT_TRUE(read.missing);
  EXPECT_EQ(read.why_not, "no such file");
  const struct {
    std::string text;
    bool has_line_ends;
    int sections;
  } cases[] = {
      {Dos(Preamble() + Section(1, {At(1, 0, 0, "Ayla")}) + Section(2, {})), true, 2},
      {Dos(Preamble() + "no header\n"), true, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    WriteText(file, c.text);
    read = ImportStatistics(book_, file);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.has_line_ends, c.has_line_ends) << c.text;
    EXPECT_EQ(read.sections, c.sections) << c.text;
  }
  std::string cr_only = Dos(Preamble() + Section(1, {At(1, 0, 0, "Ayla")}));
  std::erase(cr_only, '\n');
  WriteText(file, cr_only);
  EXPECT_FALSE(ImportStatistics(book_, file).has_line_ends);
}

// The one decision I and varnatek import share, in the screen's order: a
// file without line ends is told so even where no level was found in it (an
// empty one too), and each problem has the subcommand's line.
TEST_F(StatsImport, TheProblemIsDecidedInTheScreensOrder) {
  const std::filesystem::path file = root_ / "stats.txt";
  EXPECT_EQ(ProblemOf(ImportStatistics(book_, file)),
            (ImportProblem{ImportFault::kUnreadable, "no such file"}));
  std::string cr_only = Dos(Preamble() + Section(1, {At(1, 0, 0, "Ayla")}));
  std::erase(cr_only, '\n');
  const struct {
    std::string text;
    std::optional<ImportFault> fault;
    std::string line;
  } cases[] = {
      {Dos(Preamble() + Section(1, {})), std::nullopt, ""},
      {cr_only, ImportFault::kNoLineEnds, "cannot import s: its lines do not end with LF or CR LF"},
      {"", ImportFault::kNoLineEnds, "cannot import s: its lines do not end with LF or CR LF"},
      {Dos(Preamble() + "no header\n"), ImportFault::kNoLevel,
       "no level found in s: no line after the first 8 begins with \"Level\""},
  };
  for (const auto& c : cases) {
    WriteText(file, c.text);
    const std::optional<ImportProblem> problem = ProblemOf(ImportStatistics(book_, file));
    ASSERT_EQ(problem.has_value(), c.fault.has_value()) << c.text;
    if (!problem) continue;
    EXPECT_EQ(problem->fault, *c.fault) << c.text;
    EXPECT_EQ(RefusalLine(*problem, "s"), c.line);
  }
  EXPECT_EQ(RefusalLine({ImportFault::kUnreadable, "Is a directory"}, "s"), "cannot read s: Is a directory");
}

TEST_F(StatsImport, SectionsFillTheInternalLevelsInTheOrderMet) {
  SetName(book_.PlayerNames[20], "Ayla");
  Time(20, kFirstOlpSlot) = 111;  // OLP and total slots are never touched
  Time(20, kInternalTotalSlot) = 222;
  Time(20, kOlpTotalSlot) = 333;
  // The header's number is not read: the first section is level 1.
  std::string text = Preamble() + Section(9, {At(1, 0, 0, "Ayla"), At(0, 30, 0, "Nobody")}) +
                     Section(1, {At(2, 0, 0, "Ayla")}) + EmptySections(3, 53) +
                     Section(54, {At(0, 54, 0, "Ayla")}) + Section(55, {At(0, 55, 0, "Ayla")});
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(Time(20, 0), 6000u);
  EXPECT_EQ(Time(20, 1), 12000u);
  EXPECT_EQ(Time(20, kFirstOlpSlot - 1), 5400u);  // the 55th section is never read
  EXPECT_EQ(Time(20, kFirstOlpSlot), 111u);
  EXPECT_EQ(Time(20, kInternalTotalSlot), 222u);
  EXPECT_EQ(Time(20, kOlpTotalSlot), 333u);
  for (int slot = 2; slot < kFirstOlpSlot - 1; ++slot) EXPECT_EQ(Time(20, slot), 0u) << slot;
}

TEST_F(StatsImport, HeadersAmongThePreambleAreSkipped) {
  SetName(book_.PlayerNames[20], "Ayla");
  std::string text = "Level 1\n" + At(9, 0, 0, "Ayla") + "\n\n\n\nLevel 1\n" + At(8, 0, 0, "Ayla") +
                     At(7, 0, 0, "Ayla") +  // line 9: a time line, but no header has been met
                     Section(1, {At(1, 0, 0, "Ayla")});
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(Time(20, 0), 6000u);
}

// The line that ends a section is used up; a header there is lost, so the
// next section is skipped and every later one lands one level lower.
TEST_F(StatsImport, AHeaderRightAfterTheTimeLinesIsUsedUpAsTheSectionsEnd) {
  SetName(book_.PlayerNames[20], "Ayla");
  std::string text = Preamble() + "Level 1\n" + At(1, 0, 0, "Ayla") + "Level 2\n" + At(2, 0, 0, "Ayla") +
                     "\n" + Section(3, {At(3, 0, 0, "Ayla")}) + Section(4, {At(4, 0, 0, "Ayla")});
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(Time(20, 0), 6000u);
  EXPECT_EQ(Time(20, 1), 18000u);
  EXPECT_EQ(Time(20, 2), 24000u);
  EXPECT_EQ(Time(20, 3), 0u);
}

TEST_F(StatsImport, NamesMatchWholeAndCaseSensitiveInEveryRow) {
  SetName(book_.PlayerNames[10], "Ayla");
  SetName(book_.PlayerNames[11], "ayla");
  SetName(book_.PlayerNames[12], "Ann Lee");
  SetName(book_.PlayerNames[13], "");
  SetName(book_.PlayerNames[14], "Twin");
  SetName(book_.PlayerNames[15], "Twin");
  SetName(book_.PlayerNames[16], "Ann");
  // A field without a terminator counts as its first 15 characters; a name of
  // 16 characters in the file matches neither field.
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  std::copy(sixteen.begin(), sixteen.end(), book_.PlayerNames[17].begin());
  SetName(book_.PlayerNames[18], "ABCDEFGHIJKLMNO");
  std::string text =
      Preamble() +
      Section(1, {At(1, 0, 0, "Ayla"), At(2, 0, 0, "ayla"), At(3, 0, 0, "Ann Lee"), At(4, 0, 0, "Twin"),
                  At(5, 0, 0, "ABCDEFGHIJKLMNO"), At(0, 30, 0, "ABCDEFGHIJKLMNOP"), At(7, 0, 0, "Ayl")});
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(Time(10, 0), 6000u);
  EXPECT_EQ(Time(11, 0), 12000u);
  EXPECT_EQ(Time(12, 0), 0u);  // "Ann Lee" is read as "Ann"
  EXPECT_EQ(Time(16, 0), 18000u);
  EXPECT_EQ(Time(13, 0), 0u);  // an empty name never matches
  EXPECT_EQ(Time(14, 0), 24000u);
  EXPECT_EQ(Time(15, 0), 24000u);
  EXPECT_EQ(Time(17, 0), 30000u);
  EXPECT_EQ(Time(18, 0), 30000u);
}

TEST_F(StatsImport, KeepsTheBetterTime) {
  const struct {
    std::uint32_t stored, imported, result;
  } cases[] = {
      {0, 7442, 7442},     // an empty slot takes the time
      {7000, 7442, 7000},  // a better stored time stays
      {7442, 7442, 7442},  // an equal one too
      {8000, 7442, 7442},  // a worse one is replaced
      {8000, 0, 0},        // an all-zero time empties the slot
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "P" + std::to_string(i);
    SetName(book_.PlayerNames[20 + i], name);
    Time(20 + i, 0) = cases[i].stored;
    const std::uint32_t t = cases[i].imported;
    lines.push_back(At(t / 6000, t / 100 % 60, t % 100, name));
  }
  // Several lines of one player in one section: the best of them all.
  SetName(book_.PlayerNames[30], "Many");
  Time(30, 0) = 9000;
  for (int seconds : {50, 20, 40}) lines.push_back(At(1, seconds, 0, "Many"));
  EXPECT_TRUE(Import(Preamble() + Section(1, lines)));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Time(20 + i, 0), cases[i].result) << i;
  EXPECT_EQ(Time(30, 0), 8000u);
}

// A line of 79 characters or more comes as two reads: the first a time line
// when it holds the four items, the rest a line of its own.
TEST_F(StatsImport, ALongTimeLineGoesOnAsTheNextLine) {
  SetName(book_.PlayerNames[20], "Ayla");
  SetName(book_.PlayerNames[21], "Borek");
  SetName(book_.PlayerNames[22], "Cosmin");
  std::string first = At(1, 0, 0, "Ayla");
  first.pop_back();
  first.resize(kDosLineLimit, ' ');
  std::string second = At(3, 0, 0, "Cosmin");
  second.pop_back();
  second.resize(kDosLineLimit, ' ');
  // Level 1: the rest of Ayla's line is a time line of Borek's, and the rest
  // of Cosmin's line (its line end) ends the section before Ayla's second line.
  std::string text =
      Preamble() + "Level 1\n" + first + "02:00:00 Borek\n" + second + "\n" + At(0, 30, 0, "Ayla") + "\n";
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(Time(20, 0), 6000u);
  EXPECT_EQ(Time(21, 0), 12000u);
  EXPECT_EQ(Time(22, 0), 18000u);
}

TEST_F(StatsImport, OneDigitMinutesEndTheSection) {
  SetName(book_.PlayerNames[20], "Ayla");
  SetName(book_.PlayerNames[21], "Borek");
  std::string text = Preamble() + "Level 1\n     1:00:00    Ayla\n" + At(2, 0, 0, "Borek") + "\n" +
                     Section(2, {At(3, 0, 0, "Borek")});
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(Time(20, 0), 0u);
  EXPECT_EQ(Time(21, 0), 0u);
  EXPECT_EQ(Time(21, 1), 18000u);
}

TEST_F(StatsImport, TheEndOfTheFileEndsTheImportKeepingWhatWasMerged) {
  SetName(book_.PlayerNames[20], "Ayla");
  const struct {
    std::string text;
    std::uint32_t slot0, slot1;
  } cases[] = {
      {"a\nb\nc\n", 0, 0},                                                        // inside the preamble
      {Preamble() + Section(1, {At(1, 0, 0, "Ayla")}) + "no header\n", 6000, 0},  // looking for a header
      {Preamble() + Section(1, {At(1, 0, 0, "Ayla")}) + "Level 2\n" + At(2, 0, 0, "Ayla"), 6000, 12000},
  };
  for (const auto& c : cases) {
    book_ = MakeDefaultBook();
    SetName(book_.PlayerNames[20], "Ayla");
    EXPECT_TRUE(Import(c.text));
    EXPECT_EQ(Time(20, 0), c.slot0);
    EXPECT_EQ(Time(20, 1), c.slot1);
  }
}

TEST_F(StatsImport, ReadsAPlainLfFileAlike) {
  SetName(book_.PlayerNames[20], "Ayla");
  WriteText(root_ / "stats.txt", Preamble() + Section(1, {At(1, 0, 0, "Ayla")}));
  EXPECT_TRUE(ImportStatistics(book_, StatisticsFile(root_ / "book")).opened);
  EXPECT_EQ(Time(20, 0), 6000u);
}

// The program runs in the book directory, which it knows as ".".
TEST_F(StatsImport, FindsTheFileAboveARelativeBookDirectory) {
  SetName(book_.PlayerNames[20], "Ayla");
  WriteText(root_ / "stats.txt", Dos(Preamble() + Section(1, {At(1, 0, 0, "Ayla")})));
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(root_ / "book");
  const bool imported = ImportStatistics(book_, StatisticsFile(".")).opened;
  std::filesystem::current_path(old_cwd);
  EXPECT_TRUE(imported);
  EXPECT_EQ(Time(20, 0), 6000u);
}

}  // namespace
}  // namespace varnatek
