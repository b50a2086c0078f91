// The level list X writes in the multiplayer view and the pel file it writes
// in the player view.
#include "exchange/level_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/pel_file.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Accepts only text whose last line is also ended by CR LF: after the loop, start stands just past
// the last pair, so leftover text or a bare LF at the end fails the check. The failure is not
// fatal, and the lines found so far are still returned.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// Counts direct entries only; a subdirectory counts as one whatever it holds. The empty braces
// become the end iterator.
std::size_t EntryCount(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(LevelListFileName, IsTheIndexInTwoCharacters) {
  // The pad is a space, not a zero, so the file name really begins with a space.
  EXPECT_EQ(LevelListFileName(0), " 0lvl.txt");
  EXPECT_EQ(LevelListFileName(9), " 9lvl.txt");
  EXPECT_EQ(LevelListFileName(kFirstOlpSlot), "54lvl.txt");
  EXPECT_EQ(LevelListFileName(kOlpTotalSlot), "91lvl.txt");
}

TEST(WriteLevelList, WritesTheHeaderAndOneLinePerRankingEntry) {
  TempDir dir;
  Book book = MakeDefaultBook();
  ViewState session;
  SetName(book.PlayerNames[99], "Ayla");
  book.TimeTable[99][0] = 7442;
  SetName(book.PlayerNames[98], "100% %s%d");  // written as it stands
  book.TimeTable[98][0] = 61442;
  SetName(book.PlayerNames[0], "FifteenCharName");
  SetName(book.PlayerNames[1], "");
  book.TimeTable[1][1] = 100;  // another level's time is not this level's
  ASSERT_TRUE(WriteLevelList(book, session, dir.path()));

  const auto lines = CrLfLines(ReadText(dir / " 0lvl.txt"));
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[0], "Level 0");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "            Ayla     1:14.42");
  EXPECT_EQ(lines[3], "       100% %s%d     10:14.42");
  EXPECT_EQ(lines[4], " FifteenCharName          DNF  ");
  EXPECT_EQ(lines[5], "                          DNF  ");
  EXPECT_EQ(lines[101], "       Player 98          DNF  ");
}

TEST(WriteLevelList, NamesTheFileAndHeaderByTheLevelIndexAndReadsItsSlot) {
  TempDir dir;
  Book book = MakeDefaultBook();
  ViewState session;
  book.CurrentLevel = kOlpTotalSlot;
  for (int slot = kOlpLevels.first; slot < kOlpLevels.end; ++slot) book.TimeTable[0][slot] = 10000;
  WriteText(dir / "91lvl.txt", "an older list that is replaced");
  ASSERT_TRUE(WriteLevelList(book, session, dir.path()));
  const auto lines = CrLfLines(ReadText(dir / "91lvl.txt"));
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[0], "Level 91");
  EXPECT_EQ(lines[2], "        Player 1     1:00:00.00");
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

// The list is ranked when it is written: a book that no view has drawn, with
// stale totals, still gives the list the multiplayer view would show, and is
// left as it was.
TEST(WriteLevelList, RanksTheLevelItselfWithoutADrawFirst) {
  TempDir dir;
  Book book = MakeDefaultBook();
  ViewState session;
  session.CurrentPreset = 4;
  book.CurrentLevel = kInternalTotalSlot;
  for (auto& row : book.TimeTable) row[kInternalTotalSlot] = 5;  // stale totals
  book.TimeTable[30][3] = 1000;                                  // one internal time, the others missing
  book.TimeTable[20][3] = 2000;
  book.TimeTable[10][3] = 500;  // the fastest, but hidden in this preset
  book.ShowPresets[4][10] = 0;
  const Book before = book;
  ASSERT_TRUE(WriteLevelList(book, session, dir.path()));

  const auto lines = CrLfLines(ReadText(dir / "90lvl.txt"));
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[0], "Level 90");
  EXPECT_EQ(lines[2], "       Player 31     8:50:10.00");
  EXPECT_EQ(lines[3], "       Player 21     8:50:20.00");
  EXPECT_EQ(lines[4], "        Player 1          DNF  ") << "no time: the rows by index";
  EXPECT_EQ(lines[14], "       Player 11     8:50:05.00") << "hidden: by index among them";
  EXPECT_EQ(book, before);
}

TEST(PelFileText, WritesSignedNumbersAndTheNoTimeMarker) {
  TimeRow row{};
  row[0] = 51239;
  row[1] = 32768;
  // 3000000000 - 4294967296 = -1294967296, the value expected below.
  row[2] = 3000000000u;  // read by the Quillobar tool as a signed long
  row[kFirstOlpSlot - 1] = 1;
  row[kFirstOlpSlot] = 4242;  // OLP times are not written
  // The text has bare LF line ends; the CR appears only in the exported file, which the next test
  // splits at CR LF.
  std::string expected = " 51239\n 32768\n -1294967296\n";
  for (int slot = 3; slot < kFirstOlpSlot - 1; ++slot) expected += " 599999\n";
  expected += " 1\n";
  EXPECT_EQ(PelFileText(row), expected);
}

TEST(ExportPelFile, WritesTheThirdColumnsPlayerWhereverTheCursorIs) {
  TempDir dir;
  std::filesystem::create_directory(dir / "save");
  Book book = MakeDefaultBook();
  book.ShownPlayers = {4, 5, 6};
  book.CursorColumn = 0;
  book.TimeTable[6][0] = 51239;
  ASSERT_TRUE(ExportPelFile(book, dir.path()));
  const auto lines = CrLfLines(ReadText(dir / "save" / "Player 7.pel"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kInternalLevelCount));
  EXPECT_EQ(lines[0], " 51239");
  EXPECT_EQ(lines[kInternalLevelCount - 1], " 599999");
  EXPECT_EQ(EntryCount(dir / "save"), 1u);
}

TEST(ExportPelFile, AnEmptyNameGivesTheFileDotPel) {
  TempDir dir;
  std::filesystem::create_directory(dir / "save");
  Book book = MakeDefaultBook();
  SetName(book.PlayerNames[2], "");
  ASSERT_TRUE(ExportPelFile(book, dir.path()));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "save" / ".pel"));
}

// A name is the player's, and may come from any store file or player file: it
// must not lead the file out of save/.
TEST(ExportPelFile, ANameThatIsNoFileNameInSaveWritesNothing) {
  for (const char* name : {"../varnatek", "a/b", "/abs", ".", ".."}) {
    TempDir dir;
    std::filesystem::create_directories(dir / "save" / "a");
    Book book = MakeDefaultBook();
    SetName(book.PlayerNames[2], name);
    EXPECT_FALSE(ExportPelFile(book, dir.path())) << name;
    EXPECT_EQ(EntryCount(dir.path()), 1u) << name;
    EXPECT_EQ(EntryCount(dir / "save"), 1u) << name;
    EXPECT_EQ(EntryCount(dir / "save" / "a"), 0u) << name;
  }
}

TEST(ExportPelFile, WithoutASaveDirectoryWritesNothingAndCreatesNone) {
  TempDir dir;
  Book book = MakeDefaultBook();
  const Result<> saved = ExportPelFile(book, dir.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.why_not().file, dir / "save" / "Player 3.pel");
  EXPECT_EQ(EntryCount(dir.path()), 0u);
}

}  // namespace
}  // namespace varnatek
