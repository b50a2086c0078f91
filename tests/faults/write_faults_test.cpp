// Every file the program writes, failing every way a write can fail: cut
// short at each byte by a file-size limit, a full device, a read-only
// directory, a directory standing where the file goes. Each time the old
// file must stay byte for byte, no temporary file may be left, the failure
// must come back to the caller, and the command must show and change nothing
// that a successful write would not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/command_loop.h"
#include "book/history.h"
#include "book/journal.h"
#include "book/pel_file.h"
#include "book/player_file.h"
#include "book/store_file.h"
#include "exchange/level_list.h"
#include "faults/child_process.h"
#include "site/site_pages.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

using testing::InChild;
using testing::ReadBytes;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteBytes;

namespace fs = std::filesystem;

// A book that differs from the default one in every file it is written to.
Book FaultBook() {
  Book book = MakeDefaultBook();
  for (int p = 0; p < kPlayerCount; ++p)
    for (int s = 0; s < kLevelCount; s += 1 + p % 4) book.TimeTable[p][s] = 2000u + 31u * p + 7u * s;
  SetName(book.PlayerNames[0], "Saved");
  SetName(book.PlayerNames[2], "Pel");
  return book;
}

// One kind of file the program writes: where it goes, the operation that
// writes it, and the keys of the command that runs that operation (none for
// the store file, which is written after the loop).
struct WrittenFile {
  const char* name;
  fs::path (*target)(const fs::path& book_dir);
  Result<> (*write)(const Book& book, const fs::path& book_dir);
  std::vector<std::uint8_t> keys;
};

const WrittenFile kStoreFile{"StoreFile",
                             [](const fs::path& dir) { return dir / kStoreFileName; },
                             [](const Book& book, const fs::path& dir) {
                               return StoreFileWritten(WriteStoreFile(book, dir));
                             },
                             {}};
const WrittenFile kJournal{"Journal",
                           [](const fs::path& dir) { return dir / kJournalFileName; },
                           [](const Book& book, const fs::path& dir) { return WriteJournal(book, dir); },
                           {}};
const WrittenFile kPlayerFile{
    "PlayerFile",
    [](const fs::path& dir) { return dir / "save" / "abc.tim"; },
    [](const Book& book, const fs::path& dir) { return SavePlayerFile(book, "abc", dir); },
    {'s', 'a', 'b', 'c', kEnter, kEsc}};
const WrittenFile kPelFile{"PelFile",
                           [](const fs::path& dir) { return dir / "save" / "Pel.pel"; },
                           [](const Book& book, const fs::path& dir) { return ExportPelFile(book, dir); },
                           {'x', kEsc}};
const WrittenFile kLevelList{
    "LevelList",
    [](const fs::path& dir) { return dir / LevelListFileName(0); },
    [](const Book& book, const fs::path& dir) { return WriteLevelList(book, ViewState{}, dir); },
    {'m', 'x', kEsc}};

// The history's pending file, written at the save before the store file.
const WrittenFile kHistoryPending{"HistoryPending",
                                  [](const fs::path& dir) { return dir / kHistoryPendingFileName; },
                                  [](const Book& book, const fs::path& dir) {
                                    HistoryEntry entry;
                                    entry.when = 1766700000;
                                    entry.level = 3;
                                    entry.name = "Ayla";
                                    entry.new_time = 5906;
                                    PendingHistory pending;
                                    pending.blocks.push_back({StoreChecksum(EncodeStoreFile(book)), {entry}});
                                    return WriteHistoryPending(dir, pending);
                                  },
                                  {}};

// A page of the published site, written without the flush to the disk.
const WrittenFile kSitePage{
    "SitePage",
    [](const fs::path& dir) { return dir / "site" / "index.html"; },
    [](const Book& book, const fs::path& dir) {
      // Made once: the cut-short test writes it some thousand times.
      static Book made_for;
      static std::vector<SiteFile> site;
      if (site.empty() || !(made_for == book)) site = BuildSite(made_for = book, {});
      const std::string& page = site.front().bytes;
      return ReplaceFile(dir / "site" / site.front().path,
                         {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}, Flush::kNone);
    },
    {}};

// Every file and directory below a directory, with the bytes of each file:
// what must not change when a write fails.
using Tree = std::map<fs::path, std::optional<std::string>>;
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(fs::file_size(file), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}
Tree TreeBelow(const fs::path& dir) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    tree[entry.path()] = entry.is_directory() ? std::nullopt : std::optional(FileText(entry.path()));
  return tree;
}

// What a run of the command left: the screen at every key wait and the book.
struct Seen {
  std::vector<Screen> screens;
  std::vector<std::uint8_t> book;
};

Seen RunCommand(const WrittenFile& file, const fs::path& book_dir) {
  ScriptedConsole console;
  console.RecordScreens(true);
  for (const std::uint8_t key : file.keys) console.Keys({key});
  Book book = FaultBook();
  ViewState view;
  RunCommandLoop(book, view, console, book_dir);
  return {console.shown(), EncodeStoreFile(book)};
}

class WriteFaults : public ::testing::TestWithParam<const WrittenFile*> {
 protected:
  void SetUp() override {
    // An ordinary user must reach the book directory when a test drops root.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    LayOut(book_dir_);
    // What the write gives when nothing stands in its way.
    TempDir reference;
    LayOut(reference / "book");
    if (!file().keys.empty()) reference_seen_ = RunCommand(file(), reference / "book");
    EXPECT_TRUE(file().write(FaultBook(), reference / "book"));
    new_bytes_ = ReadBytes(file().target(reference / "book"));
    ASSERT_FALSE(new_bytes_.empty());
  }

  const WrittenFile& file() const { return *GetParam(); }
  fs::path target() const { return file().target(book_dir_); }

  // The book directory with save/ and an old file of the kind under test.
  void LayOut(const fs::path& book_dir) const {
    fs::create_directories(book_dir / "save");
    fs::create_directories(book_dir / "site");
    const fs::path old_file = file().target(book_dir);
    if (&file() == &kStoreFile)
      WriteBytes(old_file, EncodeStoreFile(MakeDefaultBook()));
    else
      testing::WriteText(old_file, "the old file, which must stay as it is\r\n");
  }

  // The write fails: it says so, and leaves every file below the book
  // directory as it was; the command then shows and leaves what it would
  // have after a good write. with_command false skips the command, which
  // takes longer than the write.
  std::string CheckFailure(bool with_command = true) const {
    const Tree before = TreeBelow(book_dir_);
    const Result<> written = file().write(book_, book_dir_);
    if (written) return "the write reported success";
    if (written.why_not().file != target() || written.why_not().reason.empty())
      return "the failure names no file or reason";
    if (TreeBelow(book_dir_) != before) return "the failed write changed the book directory";
    if (file().keys.empty() || !with_command) return {};
    const Seen seen = RunCommand(file(), book_dir_);
    if (seen.screens != reference_seen_.screens) return "the failed command showed something else";
    if (seen.book != reference_seen_.book) return "the failed command changed the book";
    if (TreeBelow(book_dir_) != before) return "the failed command changed the book directory";
    return {};
  }

  std::string CheckSuccess() const {
    if (!file().write(book_, book_dir_)) return "the write failed";
    if (ReadBytes(target()) != new_bytes_) return "the file written is not the new one";
    return {};
  }

  TempDir dir_;
  fs::path book_dir_ = dir_ / "book";
  const Book book_ = FaultBook();
  Seen reference_seen_;
  std::vector<std::uint8_t> new_bytes_;
};

// Where the limit cuts a new file of size bytes: at every byte of a small
// file; in the store file at every eighth byte and next to every boundary of
// its eleven pieces, which is dense enough and a tenth of the time.
bool CutsAt(std::size_t limit, std::size_t size) {
  if (size <= 4096 || limit % 8 == 0 || limit + 16 >= size) return true;
  for (const std::size_t boundary : {36800u, 38400u, 39400u})
    if (limit + 1 >= boundary && limit <= boundary + 1) return true;
  return false;
}

// The limit cuts the new file short; at the full size it fits.
TEST_P(WriteFaults, CutShortAtEveryByteKeepsTheOldFile) {
  const std::size_t size = new_bytes_.size();
  EXPECT_EQ(InChild([&]() -> std::string {
              ::signal(SIGXFSZ, SIG_IGN);
              rlimit unlimited{};
              ::getrlimit(RLIMIT_FSIZE, &unlimited);
              for (std::size_t limit = 0; limit <= size; ++limit) {
                if (!CutsAt(limit, size)) continue;
                rlimit cut = unlimited;
                cut.rlim_cur = limit;
                ::setrlimit(RLIMIT_FSIZE, &cut);
                // The command is run at a sample of the offsets, the write at each.
                const bool with_command = limit % 97 == 0 || limit + 1 == size;
                const std::string problem = limit < size ? CheckFailure(with_command) : CheckSuccess();
                ::setrlimit(RLIMIT_FSIZE, &unlimited);
                if (!problem.empty()) return problem + " at a limit of " + std::to_string(limit) + " bytes";
              }
              return {};
            }),
            "");
}

// Root writes into any directory, so the child gives root up first.
TEST_P(WriteFaults, ReadOnlyDirectoryKeepsTheOldFile) {
  const fs::path directory = target().parent_path();
  fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string report = InChild([&]() -> std::string {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot give up root";
    return CheckFailure();
  });
  fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(report, "");
}

TEST_P(WriteFaults, DirectoryInTheWayStaysAndNoTemporaryFileIsLeft) {
  fs::remove(target());
  fs::create_directory(target());
  testing::WriteText(target() / "keep", "inside the directory in the way");
  EXPECT_EQ(CheckFailure(), "");
  EXPECT_TRUE(fs::is_directory(target()));
}

// The disk reports a failed write-back only at the flush: a writer that did
// not flush, or did not look at what the flush said, would report success.
TEST_P(WriteFaults, FlushFailingWithAnIoErrorKeepsTheOldFile) {
  if (&file() == &kSitePage) GTEST_SKIP() << "the site can be made again and is written without a flush";
  EXPECT_EQ(InChild([&]() -> std::string {
              SetSyncFunctionForTesting([](int) {
                errno = EIO;
                return -1;
              });
              const std::string problem = CheckFailure();
              if (!problem.empty()) return problem;
              if (const Result<> again = file().write(book_, book_dir_);
                  again || again.why_not().reason != std::strerror(EIO))
                return "the reason is not the disk's";
              return {};
            }),
            "");
}

// Makes a small file system of its own, in a private user and mount
// namespace, over dir. Empty when it is mounted; otherwise why not.
std::string MountSmallFileSystem(const fs::path& dir, std::size_t bytes) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "no private namespaces here";
  auto write_proc = [](const char* file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    return static_cast<bool>(out.flush());
  };
  if (!write_proc("/proc/self/setgroups", "deny") ||
      !write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
      !write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
    return "no identity in the private namespace";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "no private mounts";
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("varnatek-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return "no small file system";
  return {};
}

// Fills the file system of dir so that exactly free_blocks blocks are left.
bool LeaveFreeBlocks(const fs::path& filler, std::size_t free_blocks) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  struct statvfs info {};
  ::fstatvfs(fd, &info);
  const std::vector<char> block(info.f_bsize, 'f');
  std::size_t written = 0;
  while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()))
    written += block.size();
  ::ftruncate(fd, static_cast<off_t>(written - std::min(written, free_blocks * info.f_bsize)));
  ::fstatvfs(fd, &info);
  ::close(fd);
  return info.f_bavail == free_blocks;
}

TEST_P(WriteFaults, FullDeviceKeepsTheOldFile) {
  const std::string report = InChild([&]() -> std::string {
    if (std::string why = MountSmallFileSystem(dir_.path(), 256 * 1024); !why.empty()) return "skip: " + why;
    LayOut(book_dir_);
    const std::size_t blocks_needed = (new_bytes_.size() + 4095) / 4096;
    for (std::size_t free_blocks = 0; free_blocks <= blocks_needed; ++free_blocks) {
      if (!LeaveFreeBlocks(dir_ / "filler", free_blocks)) return "cannot fill the file system";
      const std::string problem = free_blocks < blocks_needed ? CheckFailure() : CheckSuccess();
      if (!problem.empty()) return problem + " with " + std::to_string(free_blocks) + " blocks free";
    }
    return {};
  });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "");
}

// A store file linked to a full file system of its own: the old file cannot
// be linked as the backup across file systems, and the book does not fit.
// The save fails, and the backup of the last save stays as it was: it is
// replaced only once a new book is in place.
TEST(StoreFileFaults, AFailedSaveKeepsTheLastBackup) {
  TempDir dir;
  const fs::path book_dir = dir / "book", elsewhere = dir / "elsewhere";
  fs::create_directory(book_dir);
  fs::create_directory(elsewhere);
  const std::string report = InChild([&]() -> std::string {
    if (std::string why = MountSmallFileSystem(elsewhere, 256 * 1024); !why.empty()) return "skip: " + why;
    const auto stored = EncodeStoreFile(MakeDefaultBook());
    WriteBytes(elsewhere / "real.dat", stored);
    fs::create_symlink(elsewhere / "real.dat", book_dir / kStoreFileName);
    testing::WriteText(book_dir / kBackupFileName, "the backup of the last save");
    if (!LeaveFreeBlocks(elsewhere / "filler", 0)) return "cannot fill the file system";
    const Tree before = TreeBelow(dir.path());
    const StoreFileWrite written = WriteStoreFile(FaultBook(), book_dir);
    if (!written.book_error) return "the save reported success";
    if (written.book_error->reason != std::strerror(ENOSPC)) return "reason: " + written.book_error->reason;
    if (written.backup_error) return "a backup was made for a book not written";
    if (TreeBelow(dir.path()) != before) return "the failed save changed the files";
    fs::remove(elsewhere / "filler");
    const StoreFileWrite retried = WriteStoreFile(FaultBook(), book_dir);
    if (retried.book_error || retried.backup_error) return "the save with room failed";
    if (ReadBytes(elsewhere / "real.dat") != EncodeStoreFile(FaultBook())) return "the book was not saved";
    if (ReadBytes(book_dir / kBackupFileName) != stored) return "the backup is not the book replaced";
    return {};
  });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "");
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, WriteFaults,
                         ::testing::Values(&kStoreFile, &kJournal, &kPlayerFile, &kPelFile, &kLevelList,
                                           &kHistoryPending, &kSitePage),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace varnatek
