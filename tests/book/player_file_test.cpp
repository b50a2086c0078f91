// Player files: both forms read by their length, the name field copied
// whole, a file cut short, and the pel file read back.
#include "book/player_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "book/pel_file.h"
#include "exchange/level_list.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

// Counts files and directories directly inside dir, not those further down, so a leftover
// temporary file would show.
std::size_t EntryCount(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

class PlayerFile : public ::testing::Test {
 protected:
  // Some tests call this again for each case to get a fresh book. create_directory accepts a
  // directory that exists, so files already in save stay there.
  void SetUp() override {
    std::filesystem::create_directory(save_);
    book_ = MakeDefaultBook();
    book_.ShownPlayers = {20, 21, 22};
    book_.CursorColumn = 1;  // the cursor player is row 21
    for (int slot = 0; slot < kSlotCount; ++slot) {
      // Slot 0 holds 0x01020304, whose four bytes all differ, so a wrong byte order shows. The
      // largest value, 92 times that, still fits 32 bits.
      book_.TimeTable[21][slot] = 0x01020304u * static_cast<std::uint32_t>(slot + 1);
      book_.TimeTable[22][slot] = 1000u + static_cast<std::uint32_t>(slot);
    }
  }
  TimeRow& Row(int p) { return book_.TimeTable[p]; }
  PlayerName& Name(int p) { return book_.PlayerNames[p]; }

  // save_ is built from dir_, so dir_ must stay declared before it.
  TempDir dir_;
  std::filesystem::path save_ = dir_ / "save";
  Book book_;
};

// The 384-byte form: the name field as it stands, every slot little-endian.
std::vector<std::uint8_t> TimFile(std::string_view name_field, const TimeRow& row) {
  // A short name is filled up with zeros to 16 bytes; 92 slots of 4 bytes follow, which makes 16 +
  // 368 = 384.
  std::vector<std::uint8_t> bytes(name_field.begin(), name_field.end());
  bytes.resize(kNameFieldSize);
  for (std::uint32_t time : row)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(time >> shift));
  return bytes;
}

TEST_F(PlayerFile, SavingAndLoadingCopiesTheNameFieldAndAll92Slots) {
  SetName(Name(21), "Ayla");
  Name(21)[10] = 'x';  // the bytes after the terminator travel too
  ASSERT_TRUE(SavePlayerFile(book_, "abc", dir_.path()));
  const std::string field(Name(21).begin(), Name(21).end());
  ASSERT_EQ(field.substr(0, 11), std::string("Ayla\0r 22\0x", 11));
  EXPECT_EQ(ReadBytes(save_ / "abc.tim"), TimFile(field, Row(21)));

  const PlayerName name = Name(21);
  const TimeRow row = Row(21);
  book_.CursorColumn = 2;
  EXPECT_TRUE(LoadPlayerFile(book_, "abc", dir_.path()));
  EXPECT_EQ(Name(22), name);
  EXPECT_EQ(Row(22), row);
}

TEST_F(PlayerFile, TheLengthOfATimFileDecidesItsForm) {
  TimeRow stored{};
  for (int slot = 0; slot < kSlotCount; ++slot) stored[slot] = 50000u + static_cast<std::uint32_t>(slot);
  const auto full = TimFile("Borek", stored);
  const struct {
    std::size_t length;
    bool read;
    int slots_read;
  } cases[] = {
      {384, true, 92}, {400, true, 92}, {380, true, 91}, {376, true, 90},
      {375, false, 0}, {300, false, 0}, {0, false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    auto bytes = full;
    bytes.resize(c.length, 0xEE);
    WriteBytes(save_ / "f.tim", bytes);
    WriteText(save_ / "f.pel", " 100\n");  // never read once the .tim file opens
    const TimeRow before = Row(21);
    EXPECT_EQ(LoadPlayerFile(book_, "f", dir_.path()).ok(), c.read) << c.length;
    EXPECT_EQ(NameText(Name(21)), c.read ? "Borek" : "Player 22") << c.length;
    for (int slot = 0; slot < kSlotCount; ++slot)
      EXPECT_EQ(Row(21)[slot], slot < c.slots_read ? stored[slot] : before[slot]) << c.length << " " << slot;
  }
}

TEST_F(PlayerFile, AFileCutInsideASlotKeepsTheSlotsOtherBytes) {
  auto bytes = TimFile("Borek", TimeRow{});
  bytes.resize(376 + 1);  // the low byte of slot 90
  bytes[376] = 0xAB;
  // Slot 90 starts at 16 + 90 * 4 = 376, so the single byte there replaces 0x44 and the upper
  // three bytes stay.
  Row(21)[90] = 0x11223344;
  WriteBytes(save_ / "f.tim", bytes);
  EXPECT_TRUE(LoadPlayerFile(book_, "f", dir_.path()));
  EXPECT_EQ(Row(21)[90], 0x112233ABu);
}

TEST_F(PlayerFile, ReadsTheOld283ByteForm) {
  // 90 times of three bytes each, minutes, seconds and hundredths, fill 270 bytes; 12 name bytes
  // and one more make 283. The first time is 1 * 6000 + 14 * 100 + 42 = 7442. Slots 90 and 91 have
  // no place in this form and keep their values.
  std::vector<std::uint8_t> bytes(kOldPlayerFileSize, 0);
  bytes[0] = 1, bytes[1] = 14, bytes[2] = 42;                             // 1:14.42
  bytes[3 * 89] = 255, bytes[3 * 89 + 1] = 255, bytes[3 * 89 + 2] = 255;  // not range-checked
  const std::string name = "Twelve Chars";                                // fills the 12 bytes: no terminator
  std::copy(name.begin(), name.end(), bytes.begin() + 270);
  bytes[282] = 'Z';
  WriteBytes(save_ / "old.tim", bytes);
  Row(21)[90] = 7;
  Row(21)[91] = 8;
  EXPECT_TRUE(LoadPlayerFile(book_, "old", dir_.path()));
  EXPECT_EQ(Row(21)[0], 7442u);
  EXPECT_EQ(Row(21)[1], 0u);
  EXPECT_EQ(Row(21)[89], 255u * 6000 + 255 * 100 + 255);
  EXPECT_EQ(Row(21)[90], 7u);
  EXPECT_EQ(Row(21)[91], 8u);
  EXPECT_EQ(NameText(Name(21)), "Twelve Chars");

  bytes[270 + 3] = 0;  // a shorter name ends at its first zero byte
  WriteBytes(save_ / "old.tim", bytes);
  EXPECT_TRUE(LoadPlayerFile(book_, "old", dir_.path()));
  EXPECT_EQ(NameText(Name(21)), "Twe");
}

// The pel export of the third column, read back into the cursor player.
TEST_F(PlayerFile, APelFileComesBackWithTheSameTimes) {
  Row(22)[0] = 51239;
  Row(22)[1] = 32768;
  Row(22)[2] = 0;
  Row(22)[3] = 3000000000u;
  ASSERT_TRUE(ExportPelFile(book_, dir_.path()));
  std::filesystem::rename(save_ / "Player 23.pel", save_ / "abc.pel");
  const TimeRow before = Row(21);
  EXPECT_TRUE(LoadPlayerFile(book_, "abc", dir_.path()));
  EXPECT_EQ(NameText(Name(21)), "abc");
  for (int slot = 0; slot < kInternalLevelCount; ++slot) EXPECT_EQ(Row(21)[slot], Row(22)[slot]) << slot;
  for (int slot = kInternalLevelCount; slot < kSlotCount; ++slot)
    EXPECT_EQ(Row(21)[slot], before[slot]) << slot;
}

TEST_F(PlayerFile, PelLinesAreReadAsSigned32BitNumbers) {
  // 599999 reads as 0 by its value, not its text: 0599999 gives 0 too, while 5999990 stays.
  // Numbers out of range stop at the ends of the signed range, and a line without a number gives
  // 0.
  const struct {
    const char* line;
    std::uint32_t time;
  } cases[] = {
      {" 599999", 0},
      {"  \t42 trailing", 42},
      {" +7", 7},
      {" -1", 0xFFFFFFFFu},
      {" none", 0},
      {"", 0},
      {" 99999999999", 0x7FFFFFFFu},
      {" -99999999999", 0x80000000u},
      {" 0599999", 0},
      {" 5999990", 5999990},
  };
  std::string text;
  for (const auto& c : cases) text += std::string(c.line) + "\r\n";
  WriteText(save_ / "n.pel", text);
  EXPECT_TRUE(LoadPlayerFile(book_, "n", dir_.path()));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Row(21)[i], cases[i].time) << cases[i].line;
}

// A line of more than 79 characters goes on as the next line; a file of fewer
// than 54 lines leaves the slots after its last line as they were.
TEST_F(PlayerFile, APelFileIsReadLineByLineAsFarAsItGoes) {
  const TimeRow before = Row(21);
  // 79 characters, then 79 blanks, then the rest of the line.
  WriteText(save_ / "s.pel", " 100" + std::string(75 + 79 + 6, ' ') + "200\r\n 300");
  // The first line is read in three pieces and so fills slots 0 to 2; the 300 counts although no
  // line end follows it.
  EXPECT_TRUE(LoadPlayerFile(book_, "s", dir_.path()));
  EXPECT_EQ(Row(21)[0], 100u);
  EXPECT_EQ(Row(21)[1], 0u);  // a read of blanks only
  EXPECT_EQ(Row(21)[2], 200u);
  EXPECT_EQ(Row(21)[3], 300u);
  for (int slot = 4; slot < kSlotCount; ++slot) EXPECT_EQ(Row(21)[slot], before[slot]) << slot;
}

TEST_F(PlayerFile, ThePelNameIsTheBaseNamesFirstWord) {
  // An empty base name, or one of blanks, has no first word: the old name stays, though the time
  // is still loaded.
  const struct {
    const char* base;
    const char* name;
  } cases[] = {{"abc", "abc"}, {" ab cd", "ab"}, {"   ", "Player 22"}, {"", "Player 22"}};
  for (const auto& c : cases) {
    SetUp();
    WriteText(save_ / (std::string(c.base) + ".pel"), " 1\r\n");
    EXPECT_TRUE(LoadPlayerFile(book_, c.base, dir_.path())) << c.base;
    EXPECT_EQ(NameText(Name(21)), c.name) << '"' << c.base << '"';
    EXPECT_EQ(Row(21)[0], 1u);
  }
}

TEST_F(PlayerFile, ABaseNameThatNamesNoFileChangesNothing) {
  const Book before = book_;
  std::filesystem::create_directory(save_ / "dir.tim");  // no file either
  EXPECT_FALSE(LoadPlayerFile(book_, "none", dir_.path()));
  EXPECT_FALSE(LoadPlayerFile(book_, "dir", dir_.path()));
  EXPECT_EQ(book_.TimeTable, before.TimeTable);
  EXPECT_EQ(book_.PlayerNames, before.PlayerNames);
}

TEST_F(PlayerFile, ABaseNameThatLeadsOutOfSaveReadsAndWritesNothing) {
  WriteBytes(dir_ / "x.tim", TimFile("Intruder", TimeRow{}));
  std::filesystem::create_directory(save_ / "sub");
  WriteBytes(save_ / "sub" / "x.tim", TimFile("Intruder", TimeRow{}));
  const Book before = book_;
  for (const char* base : {"../x", "sub/x", "/x", ".", ".."}) {
    EXPECT_FALSE(SavePlayerFile(book_, base, dir_.path())) << base;
    EXPECT_FALSE(LoadPlayerFile(book_, base, dir_.path())) << base;
  }
  EXPECT_EQ(book_.PlayerNames, before.PlayerNames);
  EXPECT_EQ(EntryCount(dir_.path()), 2u);
  EXPECT_EQ(EntryCount(save_), 1u);
  EXPECT_EQ(ReadBytes(dir_ / "x.tim"), TimFile("Intruder", TimeRow{}));
}

TEST_F(PlayerFile, WithoutASaveDirectoryNothingIsWrittenOrCreated) {
  std::filesystem::remove(save_);
  const Result<> saved = SavePlayerFile(book_, "abc", dir_.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.why_not().file, save_ / "abc.tim");
  EXPECT_EQ(EntryCount(dir_.path()), 0u);
}

// Runs work in a child that has given up root, which may write anywhere;
// true when work returned true there.
bool RunAsOrdinaryUser(const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The group goes first, since after setuid the child may no longer change it. _exit skips the
    // exit handlers and the flushing of output buffers inherited from the parent.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(PlayerFile, AReadOnlySaveDirectoryKeepsTheOldFiles) {
  const std::vector<std::uint8_t> old_tim = TimFile("Old", TimeRow{});
  WriteBytes(save_ / "abc.tim", old_tim);
  WriteText(save_ / "Player 23.pel", "old pel");
  ::chmod((save_ / "abc.tim").c_str(), 0644);
  ::chmod((save_ / "Player 23.pel").c_str(), 0644);
  ::chmod(dir_.path().c_str(), 0755);  // the ordinary user reaches save/, but may not write in it
  ::chmod(save_.c_str(), 0555);
  const Book before = book_;
  EXPECT_TRUE(RunAsOrdinaryUser([&] {
    const Result<> tim_saved = SavePlayerFile(book_, "abc", dir_.path());
    const Result<> pel_saved = ExportPelFile(book_, dir_.path());
    return !tim_saved && tim_saved.why_not().file == save_ / "abc.tim" && !pel_saved &&
           !pel_saved.why_not().reason.empty();
  }));
  ::chmod(save_.c_str(), 0755);
  EXPECT_EQ(ReadBytes(save_ / "abc.tim"), old_tim);
  EXPECT_EQ(testing::ReadText(save_ / "Player 23.pel"), "old pel");
  EXPECT_EQ(EntryCount(save_), 2u);
  EXPECT_EQ(book_.TimeTable, before.TimeTable);
}

}  // namespace
}  // namespace varnatek
