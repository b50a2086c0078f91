#include "files/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::size_t EntryCount(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(ReplaceFile, WritesANewFileWithTheUsualRights) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  ASSERT_FALSE(ReplaceFile(dir / "new.dat", bytes));
  EXPECT_EQ(ReadBytes(dir / "new.dat"), bytes);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "new.dat").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(ReplaceFile, KeepsTheRightsOfTheFileItReplaces) {
  TempDir dir;
  WriteBytes(dir / "old.dat", {9});
  ::chmod((dir / "old.dat").c_str(), 0640);
  ASSERT_FALSE(ReplaceFile(dir / "old.dat", std::vector<std::uint8_t>{7, 7}));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "old.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640);
  EXPECT_EQ(ReadBytes(dir / "old.dat"), (std::vector<std::uint8_t>{7, 7}));
}

TEST(ReplaceFile, MissingDirectoryReportsAndCreatesNothing) {
  TempDir dir;
  const auto error = ReplaceFile(dir / "save" / "x.tim", std::vector<std::uint8_t>{1});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->file, dir / "save" / "x.tim");
  EXPECT_FALSE(std::filesystem::exists(dir / "save"));
}

TEST(ReplaceFile, RenameOntoADirectoryFailsAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "target");
  WriteBytes(dir / "target" / "inside", {1});
  ASSERT_TRUE(ReplaceFile(dir / "target", std::vector<std::uint8_t>{1, 2}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "target"));
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

// A file-size limit stops the write part way, as a full disk would; the old
// file must stay byte for byte and the failure must come back. Runs in a
// child so the limit does not touch the test process.
TEST(ReplaceFile, WriteCutShortKeepsTheOldFile) {
  TempDir dir;
  const std::vector<std::uint8_t> old_bytes(5000, 0xAB);
  const std::vector<std::uint8_t> new_bytes(39410, 0x11);
  for (rlim_t limit : {0ul, 1ul, 4096ul, 39409ul}) {
    WriteBytes(dir / "book.dat", old_bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit rl{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      const auto error = ReplaceFile(dir / "book.dat", new_bytes);
      ::_exit(error && !error->reason.empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
    EXPECT_EQ(ReadBytes(dir / "book.dat"), old_bytes) << "limit " << limit;
    EXPECT_EQ(EntryCount(dir.path()), 1u) << "limit " << limit;
  }
}

// A file that can be made again (the site) is renamed into place without a
// flush: a failing flush goes unnoticed there, and the default form still
// flushes and reports it.
TEST(ReplaceFile, WithoutFlushNeverCallsTheFlush) {
  TempDir dir;
  SetSyncFunctionForTesting([](int) {
    errno = EIO;
    return -1;
  });
  const auto unflushed = ReplaceFile(dir / "page.html", std::vector<std::uint8_t>{1, 2}, Flush::kNone);
  const auto flushed = ReplaceFile(dir / "book.dat", std::vector<std::uint8_t>{3});
  SetSyncFunctionForTesting(nullptr);
  EXPECT_FALSE(unflushed);
  EXPECT_EQ(ReadBytes(dir / "page.html"), (std::vector<std::uint8_t>{1, 2}));
  ASSERT_TRUE(flushed);
  EXPECT_FALSE(std::filesystem::exists(dir / "book.dat"));
}

TEST(ReadFileBytes, ReadsAtMostTheSizeAsked) {
  TempDir dir;
  WriteBytes(dir / "f", {1, 2, 3, 4, 5});
  EXPECT_EQ(ReadFileBytes(dir / "f", 3).bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  const FileBytes whole = ReadFileBytes(dir / "f", 100);
  EXPECT_TRUE(whole.ok());
  EXPECT_EQ(whole.bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

// Only a name that nothing has is missing; everything else that is no
// readable regular file says why, and a FIFO is refused without a wait.
TEST(ReadFileBytes, TellsMissingFromUnreadable) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir / "nothing", dir / "dangling");
  std::filesystem::create_directory(dir / "directory");
  WriteBytes(dir / "file", {1});
  const struct {
    std::filesystem::path file;
    bool missing;
    const char* reason;  // a part of the reason; empty for a missing file
  } cases[] = {
      {dir / "missing", true, ""},
      {dir / "file" / "below", false, "Not a directory"},
      {dir / "directory", false, "Is a directory"},
      {dir / "fifo", false, "FIFO"},
      {dir / "dangling", false, "symbolic link"},
      {"/dev/null", false, "device"},
      // The kernel fails a read at an address that is not mapped, as a disk fails.
      {"/proc/self/mem", false, "Input/output error"},
  };
  for (const auto& c : cases) {
    const FileBytes read = ReadFileBytes(c.file, 100);
    EXPECT_FALSE(read.ok()) << c.file;
    EXPECT_EQ(read.missing, c.missing) << c.file;
    EXPECT_NE(read.why_not.find(c.reason), std::string::npos) << c.file << ": " << read.why_not;
    EXPECT_EQ(read.why_not.empty(), c.missing) << c.file;
  }
}

}  // namespace
}  // namespace varnatek
