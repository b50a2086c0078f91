// The atomic replace: the rights of a new and a replaced file, the umask
// never changed, links lending nothing, the temporary file's form.
#include "files/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "faults/child_process.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::InChild;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::size_t EntryCount(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// The umask as the kernel shows it, which reading does not change.
std::string UmaskLine() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Umask:")) return line;
  return "";
}

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// A new file gets 0666 less the umask the process started with.
TEST(ReplaceFile, WritesANewFileWithTheUsualRights) {
  for (const mode_t mask : {022u, 077u, 002u, 0u}) {
    EXPECT_EQ(InChild([&]() -> std::string {
                ::umask(mask);
                RememberProcessUmask();
                TempDir dir;
                const std::vector<std::uint8_t> bytes = {1, 2, 3};
                if (!ReplaceFile(dir / "new.dat", bytes)) return "the write failed";
                if (ReadBytes(dir / "new.dat") != bytes) return "other bytes";
                if (ModeOf(dir / "new.dat") != (0666 & ~mask))
                  return "mode " + std::to_string(ModeOf(dir / "new.dat"));
                if (EntryCount(dir.path()) != 1) return "a temporary file is left";
                return {};
              }),
              "")
        << "umask " << mask;
  }
}

// Two threads replace files at once, as the journal's thread and the main
// thread do: the process's umask never moves, and every new file gets the
// rights it should.
TEST(ReplaceFile, NeverChangesTheProcessUmask) {
  const std::string before = UmaskLine();
  ASSERT_FALSE(before.empty());
  TempDir dir;
  std::atomic<bool> done{false};
  std::atomic<int> wrong_modes{0};
  const auto writer = [&](const char* name) {
    const std::vector<std::uint8_t> bytes = {1};
    for (int i = 0; i < 2000; ++i) {
      const std::filesystem::path file = dir / (name + std::to_string(i % 50));
      std::filesystem::remove(file);
      if (!ReplaceFile(file, bytes) || ModeOf(file) != (0666 & ~ProcessUmask())) ++wrong_modes;
    }
  };
  // The flush to the disk would only slow the race down.
  SetSyncFunctionForTesting([](int) { return 0; });
  std::thread first(writer, "a");
  std::thread second(writer, "b");
  int changes = 0;
  std::thread watcher([&] {
    while (!done) changes += UmaskLine() != before;
  });
  first.join();
  second.join();
  done = true;
  watcher.join();
  SetSyncFunctionForTesting(nullptr);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(wrong_modes, 0);
  EXPECT_EQ(UmaskLine(), before);
}

// The temporary file of a replace has the program's own form, which the
// removal of leftovers matches and no user's name does; it is seen while it
// is being flushed, when a kill would leave it.
std::string g_flushed_name;
TEST(ReplaceFile, TheTemporaryFileHasTheProgramsOwnForm) {
  TempDir dir;
  SetSyncFunctionForTesting([](int fd) {
    char name[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
    struct stat info {};
    if (n > 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
      g_flushed_name =
          std::filesystem::path(std::string(name, static_cast<std::size_t>(n))).filename().string();
    return 0;
  });
  const Result<> written = ReplaceFile(dir / "varnatek.dat", std::vector<std::uint8_t>{1});
  SetSyncFunctionForTesting(nullptr);
  ASSERT_TRUE(written);
  EXPECT_TRUE(g_flushed_name.starts_with(".varnatek.dat.vtk-tmp-")) << g_flushed_name;
  EXPECT_TRUE(IsTemporaryFileName(g_flushed_name, "varnatek.dat")) << g_flushed_name;
  EXPECT_NE(TemporaryFileName("varnatek.dat"), TemporaryFileName("varnatek.dat"));
  for (const char* users : {".varnatek.dat.backup", ".varnatek.dat.orig01", ".varnatek.dat.vtk-tmp-"})
    EXPECT_FALSE(IsTemporaryFileName(users, "varnatek.dat")) << users;
}

// A replaced file keeps its permission bits and no other: a setuid, setgid
// or sticky file rewritten with the program's bytes must not run them as its
// owner.
TEST(ReplaceFile, KeepsThePermissionBitsOfTheFileItReplacesAndNoMore) {
  TempDir dir;
  for (const mode_t old_mode : {0640u, 0604u, 04755u, 02770u, 01777u, 07000u}) {
    WriteBytes(dir / "old.dat", {9});
    ASSERT_EQ(::chmod((dir / "old.dat").c_str(), old_mode), 0);
    // What the system let the file have (a user who is not root may not set
    // every bit everywhere).
    const mode_t had = ModeOf(dir / "old.dat");
    if (old_mode == 04755u) {
      ASSERT_EQ(had, old_mode);
    }
    ASSERT_TRUE(ReplaceFile(dir / "old.dat", std::vector<std::uint8_t>{7, 7}));
    EXPECT_EQ(ModeOf(dir / "old.dat"), had & 0777) << std::oct << had;
    ::chmod((dir / "old.dat").c_str(), 0600);
    EXPECT_EQ(ReadBytes(dir / "old.dat"), (std::vector<std::uint8_t>{7, 7}));
  }
}

// A link at the name is replaced by a file made new: what it leads to lends
// no rights and is left byte for byte.
TEST(ReplaceFile, ALinkLendsNothingAndWhatItLeadsToStays) {
  TempDir dir;
  WriteBytes(dir / "elsewhere", {1});
  ASSERT_EQ(::chmod((dir / "elsewhere").c_str(), 04755), 0);
  std::filesystem::create_symlink(dir / "elsewhere", dir / "page.html");
  ASSERT_TRUE(ReplaceFile(dir / "page.html", std::vector<std::uint8_t>{2, 2}, Flush::kNone));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "page.html"));
  EXPECT_EQ(ModeOf(dir / "page.html"), 0666 & ~ProcessUmask());
  EXPECT_EQ(ReadBytes(dir / "page.html"), (std::vector<std::uint8_t>{2, 2}));
  EXPECT_EQ(ReadBytes(dir / "elsewhere"), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(ModeOf(dir / "elsewhere"), 04755u);
}

TEST(ReplaceFile, MissingDirectoryReportsAndCreatesNothing) {
  TempDir dir;
  const Result<> written = ReplaceFile(dir / "save" / "x.tim", std::vector<std::uint8_t>{1});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.why_not().file, dir / "save" / "x.tim");
  EXPECT_FALSE(std::filesystem::exists(dir / "save"));
}

TEST(ReplaceFile, RenameOntoADirectoryFailsAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "target");
  WriteBytes(dir / "target" / "inside", {1});
  ASSERT_FALSE(ReplaceFile(dir / "target", std::vector<std::uint8_t>{1, 2}));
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
      const Result<> written = ReplaceFile(dir / "book.dat", new_bytes);
      ::_exit(!written && !written.why_not().reason.empty() ? 0 : 1);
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
  const Result<> unflushed = ReplaceFile(dir / "page.html", std::vector<std::uint8_t>{1, 2}, Flush::kNone);
  const Result<> flushed = ReplaceFile(dir / "book.dat", std::vector<std::uint8_t>{3});
  SetSyncFunctionForTesting(nullptr);
  EXPECT_TRUE(unflushed);
  EXPECT_EQ(ReadBytes(dir / "page.html"), (std::vector<std::uint8_t>{1, 2}));
  ASSERT_FALSE(flushed);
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
