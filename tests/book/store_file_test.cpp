// The store file: its eleven pieces little-endian, every byte round-tripped,
// short and long files, the view state clamped.
#include "book/store_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>
#include <random>

#include "faults/child_process.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

using testing::InChild;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

// A book in which every byte of the store file differs from its neighbours,
// the bytes after each name's terminator included, so a piece written to the
// wrong offset or in the wrong order shows.
Book PatternedBook() {
  Book book = MakeDefaultBook();
  for (int p = 0; p < kPlayerCount; ++p) {
    for (int s = 0; s < kSlotCount; ++s)
      book.TimeTable[p][s] = static_cast<std::uint32_t>(p * 1000003u + s * 7919u);
    book.PlayerNames[p][14] = static_cast<char>(0xA0 + p % 32);
    book.PlayerNames[p][15] = static_cast<char>(p);
    for (int k = 0; k < kPresetCount; ++k) book.ShowPresets[k][p] = static_cast<std::uint8_t>((p + k) % 3);
  }
  book.MultiplayerMode = 1;
  book.CursorColumn = 2;
  book.CursorRow = 39;
  book.FirstRowLevel = 50;
  book.ReferenceColumn = 1;
  book.CurrentLevel = 91;
  book.ShownPlayers = {99, 7, 42};
  book.RatingMode = 1;
  return book;
}

TEST(StoreFile, LaysOutTheElevenPiecesLittleEndian) {
  Book book = MakeDefaultBook();
  book.TimeTable[0][0] = 0x04030201;
  book.TimeTable[1][91] = 0xA1B2C3D4;
  book.ShowPresets[9][99] = 0;
  book.CurrentLevel = 77;
  book.ShownPlayers = {5, 6, 7};
  book.RatingMode = 1;
  const auto bytes = EncodeStoreFile(book);
  ASSERT_EQ(bytes.size(), kStoreFileSize);
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
  const std::size_t last_slot_of_row_1 = 368 + 91 * 4;
  EXPECT_EQ(bytes[last_slot_of_row_1], 0xD4);
  EXPECT_EQ(bytes[last_slot_of_row_1 + 3], 0xA1);
  EXPECT_EQ(std::string(bytes.begin() + 36800, bytes.begin() + 36809), std::string("Player 1\0", 9));
  EXPECT_EQ(std::string(bytes.begin() + 36800 + 99 * 16, bytes.begin() + 36800 + 99 * 16 + 11),
            std::string("Player 100\0", 11));
  EXPECT_EQ(bytes[38400], 1);
  EXPECT_EQ(bytes[38400 + 999], 0);
  EXPECT_EQ(bytes[39405], 77);
  EXPECT_EQ(bytes[39406], 5);
  EXPECT_EQ(bytes[39408], 7);
  EXPECT_EQ(bytes[39409], 1);
}

TEST(StoreFile, RoundTripsEveryByte) {
  TempDir dir;
  const auto original = EncodeStoreFile(PatternedBook());
  WriteBytes(dir / kStoreFileName, original);
  const Book book = ReadStoreFile(dir.path());
  ASSERT_FALSE(WriteStoreFile(book, dir.path()).book_error);
  EXPECT_EQ(ReadBytes(dir / kStoreFileName), original);
}

TEST(StoreFile, MissingFileGivesTheDefaultBook) {
  TempDir dir;
  const Book book = ReadStoreFile(dir.path());
  EXPECT_EQ(NameText(book.PlayerNames[0]), "Player 1");
  EXPECT_EQ(NameText(book.PlayerNames[99]), "Player 100");
  EXPECT_EQ(book.ShownPlayers, (std::array<std::uint8_t, 3>{0, 1, 2}));
  for (const auto& preset : book.ShowPresets)
    for (std::uint8_t shown : preset) ASSERT_EQ(shown, 1);
  for (const auto& row : book.TimeTable)
    for (std::uint32_t time : row) ASSERT_EQ(time, 0u);
  EXPECT_EQ(book.CursorColumn + book.CursorRow + book.FirstRowLevel + book.CurrentLevel + book.RatingMode, 0);

  ASSERT_FALSE(WriteStoreFile(book, dir.path()).book_error);
  const auto bytes = ReadBytes(dir / kStoreFileName);
  ASSERT_EQ(bytes.size(), kStoreFileSize);
  EXPECT_EQ(std::string(bytes.begin() + 36800, bytes.begin() + 36809), std::string("Player 1\0", 9));
}

TEST(StoreFile, ShortFilesKeepZerosBeyondTheirEnd) {
  const auto full = EncodeStoreFile(PatternedBook());
  {
    // The last byte missing: RatingMode 0, everything else as stored.
    const Book book = DecodeStoreFile(std::span(full).first(39409));
    EXPECT_EQ(book.RatingMode, 0);
    EXPECT_EQ(book.ShownPlayers, (std::array<std::uint8_t, 3>{99, 7, 42}));
    EXPECT_EQ(book.TimeTable[99][91], PatternedBook().TimeTable[99][91]);
  }
  {
    // Ending before the shown players: all three columns show row 0.
    const Book book = DecodeStoreFile(std::span(full).first(39405));
    EXPECT_EQ(book.ShownPlayers, (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(book.ReferenceColumn, 1);
    EXPECT_EQ(book.CurrentLevel, 0);
  }
  {
    // Ending inside the names: later names empty, everyone hidden, view state 0.
    const Book book = DecodeStoreFile(std::span(full).first(36800 + 16 * 3 + 4));
    EXPECT_EQ(NameText(book.PlayerNames[2]), "Player 3");
    EXPECT_EQ(NameText(book.PlayerNames[3]), "Play");
    EXPECT_EQ(NameText(book.PlayerNames[4]), "");
    for (const auto& preset : book.ShowPresets)
      for (std::uint8_t shown : preset) ASSERT_EQ(shown, 0);
    EXPECT_EQ(book.MultiplayerMode + book.CursorColumn + book.CursorRow + book.RatingMode, 0);
  }
  {
    // A slot cut in the middle keeps the zero of the bytes it lacks.
    const std::vector<std::uint8_t> two_bytes = {0x34, 0x12};
    EXPECT_EQ(DecodeStoreFile(two_bytes).TimeTable[0][0], 0x1234u);
  }
}

TEST(StoreFile, BytesBeyondTheStoreFileAreIgnored) {
  TempDir dir;
  auto bytes = EncodeStoreFile(PatternedBook());
  bytes.resize(bytes.size() + 100, 0xFF);
  WriteBytes(dir / kStoreFileName, bytes);
  const Book book = ReadStoreFile(dir.path());
  EXPECT_EQ(book.RatingMode, 1);
  EXPECT_EQ(EncodeStoreFile(book), EncodeStoreFile(PatternedBook()));
}

TEST(StoreFile, ClampsViewStateOutOfRangeAndResetsRatingMode) {
  auto bytes = EncodeStoreFile(MakeDefaultBook());
  const std::uint8_t view[] = {200, 9, 250, 99, 3, 255, 100, 255, 150, 7};
  std::copy(std::begin(view), std::end(view), bytes.begin() + 39400);
  const Book book = DecodeStoreFile(bytes);
  EXPECT_EQ(book.MultiplayerMode, 200);  // any nonzero value means multiplayer mode
  EXPECT_EQ(book.CursorColumn, 2);
  EXPECT_EQ(book.CursorRow, 39);
  EXPECT_EQ(book.FirstRowLevel, 50);
  EXPECT_EQ(book.ReferenceColumn, 2);
  EXPECT_EQ(book.CurrentLevel, 91);
  EXPECT_EQ(book.ShownPlayers, (std::array<std::uint8_t, 3>{99, 99, 99}));
  EXPECT_EQ(book.RatingMode, 0);
}

TEST(StoreFile, AnyLengthAndContentLoadsInRange) {
  std::mt19937 random(20261223);
  for (std::size_t length : {0u, 1u, 3u, 36799u, 36800u, 38399u, 39399u, 39400u, 39407u, 39410u, 50000u}) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const Book book = DecodeStoreFile(bytes);
    EXPECT_LE(book.CursorColumn, 2) << length;
    EXPECT_LE(book.CursorRow + book.FirstRowLevel, 89) << length;
    EXPECT_LE(book.CurrentLevel, 91) << length;
    for (auto p : book.ShownPlayers) EXPECT_LE(p, 99) << length;
    EXPECT_LE(book.RatingMode, 1) << length;
  }
}

// Root may write into a read-only directory, so the write runs in a child
// that has given up root for an ordinary user.
TEST(StoreFile, ReadOnlyDirectoryKeepsTheOldFileAndSaysWhy) {
  TempDir dir;
  const auto original = EncodeStoreFile(PatternedBook());
  WriteBytes(dir / kStoreFileName, original);
  ::chmod((dir / kStoreFileName).c_str(), 0644);
  ::chmod(dir.path().c_str(), 0555);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const auto error = WriteStoreFile(MakeDefaultBook(), dir.path()).book_error;
    const bool reported = error && error->file == dir / kStoreFileName && !error->reason.empty();
    ::_exit(reported ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadBytes(dir / kStoreFileName), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The book replaced becomes the backup; a book that has not changed leaves
// the store file and the backup as they were, to the time they were last
// written, so the backup still holds the book before the last change.
TEST(StoreFile, TheBookReplacedBecomesTheBackupAndAnUnchangedOneTouchesNothing) {
  TempDir dir;
  const auto old_bytes = EncodeStoreFile(MakeDefaultBook());
  WriteBytes(dir / kStoreFileName, old_bytes);
  WriteText(dir / kBackupFileName, "an older backup");
  const StoreFileWrite changed = WriteStoreFile(PatternedBook(), dir.path());
  EXPECT_FALSE(changed.book_error);
  EXPECT_FALSE(changed.backup_error);
  EXPECT_FALSE(changed.unchanged);
  EXPECT_EQ(ReadBytes(dir / kStoreFileName), EncodeStoreFile(PatternedBook()));
  EXPECT_EQ(ReadBytes(dir / kBackupFileName), old_bytes);

  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* name : {kStoreFileName, kBackupFileName})
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), long_ago, 0), 0);
  const StoreFileWrite same = WriteStoreFile(PatternedBook(), dir.path());
  EXPECT_FALSE(same.book_error);
  EXPECT_FALSE(same.backup_error);
  EXPECT_TRUE(same.unchanged);
  EXPECT_EQ(ReadBytes(dir / kBackupFileName), old_bytes);
  for (const char* name : {kStoreFileName, kBackupFileName}) {
    struct stat info {};
    ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, long_ago[1].tv_sec) << name << " was written again";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  // Nor does a read-only store file stop a save that has nothing to write.
  ::chmod((dir / kStoreFileName).c_str(), 0444);
  EXPECT_TRUE(WriteStoreFile(PatternedBook(), dir.path()).unchanged);
  EXPECT_EQ(WriteStoreFile(MakeDefaultBook(), dir.path()).book_error->reason, kReadOnlyReason);
}

// A book directory the user cannot write, whose store file is a link to one
// they can: the backup cannot be made there, but the book is written all the
// same, and the failure names the backup alone. Run as an ordinary user, as
// root writes anywhere.
TEST(StoreFile, ABackupThatCannotBeMadeCostsNoBook) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::filesystem::path book_dir = dir / "book", elsewhere = dir / "elsewhere";
  std::filesystem::create_directory(book_dir);
  std::filesystem::create_directory(elsewhere);
  const auto old_bytes = EncodeStoreFile(MakeDefaultBook());
  WriteBytes(elsewhere / "real.dat", old_bytes);
  std::filesystem::create_symlink(elsewhere / "real.dat", book_dir / kStoreFileName);
  const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
  ASSERT_EQ(::chown(elsewhere.c_str(), user, group), 0);
  ASSERT_EQ(::chown((elsewhere / "real.dat").c_str(), user, group), 0);
  ::chmod(book_dir.c_str(), 0555);
  EXPECT_EQ(InChild([&]() -> std::string {
              if (::geteuid() == 0 && (::setgid(group) != 0 || ::setuid(user) != 0))
                return "cannot give up root";
              const StoreFileWrite written = WriteStoreFile(PatternedBook(), book_dir);
              if (written.book_error) return "the book was not written: " + written.book_error->reason;
              if (!written.backup_error) return "the missing backup was not reported";
              if (written.backup_error->file != book_dir / kBackupFileName)
                return "the failure names another file";
              return {};
            }),
            "");
  ::chmod(book_dir.c_str(), 0755);
  EXPECT_EQ(ReadBytes(elsewhere / "real.dat"), EncodeStoreFile(PatternedBook()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(book_dir), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1);
}

}  // namespace
}  // namespace varnatek
