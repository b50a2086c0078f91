// Every file the program writes to keep survives a power cut once the write
// says it succeeded: its bytes were flushed to the disk, and then its
// directory, holding the file under its name, was flushed too. The flushes
// are recorded through the one sync function; a writer that skipped either,
// or flushed the directory before the file was in it, fails here.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "book/history.h"
#include "book/journal.h"
#include "book/pel_file.h"
#include "book/player_file.h"
#include "book/store_file.h"
#include "exchange/level_list.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// One flush: of a file (by its inode), or of a directory with the names it
// held at that moment and the inode each named.
struct Flushed {
  dev_t device = 0;
  ino_t inode = 0;
  bool directory = false;
  std::map<std::string, ino_t> names;
};
std::vector<Flushed> g_flushed;

int RecordingSync(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ::fsync(fd);
  Flushed flushed{info.st_dev, info.st_ino, S_ISDIR(info.st_mode), {}};
  if (flushed.directory) {
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr) {
      while (const dirent* entry = ::readdir(dir)) {
        struct stat named {};
        if (::fstatat(fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0)
          flushed.names[entry->d_name] = named.st_ino;
      }
      ::closedir(dir);
    }
  }
  g_flushed.push_back(std::move(flushed));
  return 0;
}

// What the file at path needs of the flushes recorded: a flush of its inode,
// then one of its directory that names it by that inode. Empty when both
// came in that order; otherwise what is missing.
std::string DurableProblem(const fs::path& file) {
  struct stat info {}, dir_info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "was not written";
  if (::stat(file.parent_path().c_str(), &dir_info) != 0) return "has no directory";
  std::optional<std::size_t> file_flush;
  for (std::size_t i = 0; i < g_flushed.size(); ++i) {
    const Flushed& f = g_flushed[i];
    if (!f.directory && f.device == info.st_dev && f.inode == info.st_ino) file_flush = i;
    if (f.directory && f.device == dir_info.st_dev && f.inode == dir_info.st_ino && file_flush) {
      const auto named = f.names.find(file.filename().string());
      if (named != f.names.end() && named->second == info.st_ino) return {};
    }
  }
  return file_flush ? "is not in a flush of its directory after its own flush" : "was never flushed";
}

HistoryEntry Entry(std::uint32_t time) {
  HistoryEntry entry;
  entry.when = 1766700000;
  entry.level = 3;
  entry.name = "Ayla";
  entry.new_time = time;
  return entry;
}

Book ChangedBook() {
  Book book = MakeDefaultBook();
  book.TimeTable[0][0] = 8345;
  SetName(book.PlayerNames[2], "Pel");
  return book;
}

Result<> AppendEntry(const fs::path& dir, std::uint32_t time) {
  const std::vector<HistoryEntry> entries = {Entry(time)};
  return AppendHistoryLines(dir, FormatHistoryLines(entries));
}

// A write of the program: what it lays out unrecorded first, the write
// itself (which may be several, as a second save that keeps a backup), and
// the files below the book directory that it must leave on the disk.
struct DurableWrite {
  const char* name;
  std::function<void(const fs::path&)> lay_out;
  std::function<Result<>(const fs::path&)> write;
  std::vector<std::string> files;
};
void PrintTo(const DurableWrite& write, std::ostream* out) { *out << write.name; }

Result<> SaveTwice(const fs::path& dir) {
  if (StoreFileWrite first = WriteStoreFile(MakeDefaultBook(), dir); first.book_error) return *first.book_error;
  return StoreFileWritten(WriteStoreFile(ChangedBook(), dir));
}

const DurableWrite kWrites[] = {
    {"FirstSave", nullptr,
     [](const fs::path& dir) { return StoreFileWritten(WriteStoreFile(ChangedBook(), dir)); }, {kStoreFileName}},
    // The second save keeps the first one's file as the backup, by a link.
    {"SaveWithBackup", nullptr, SaveTwice, {kStoreFileName, kBackupFileName}},
    {"Journal", nullptr, [](const fs::path& dir) { return WriteJournal(ChangedBook(), dir); },
     {kJournalFileName}},
    {"PlayerFile", nullptr, [](const fs::path& dir) { return SavePlayerFile(ChangedBook(), "abc", dir); },
     {"save/abc.tim"}},
    {"PelFile", nullptr, [](const fs::path& dir) { return ExportPelFile(ChangedBook(), dir); },
     {"save/Pel.pel"}},
    {"LevelList", nullptr, [](const fs::path& dir) { return WriteLevelList(ChangedBook(), ViewState{}, dir); },
     {LevelListFileName(0)}},
    {"HistoryPending", nullptr,
     [](const fs::path& dir) {
       PendingHistory pending;
       pending.blocks.push_back({StoreChecksum(EncodeStoreFile(ChangedBook())), {Entry(5906)}});
       return WriteHistoryPending(dir, pending);
     },
     {kHistoryPendingFileName}},
    {"NewHistory", nullptr, [](const fs::path& dir) { return AppendEntry(dir, 5906); }, {kHistoryFileName}},
    {"HistoryAppended", [](const fs::path& dir) { ASSERT_TRUE(AppendEntry(dir, 5906)); },
     [](const fs::path& dir) { return AppendEntry(dir, 5800); }, {kHistoryFileName}},
};

class SyncOrder : public ::testing::TestWithParam<DurableWrite> {};

TEST_P(SyncOrder, TheFileThenItsDirectoryIsFlushedBeforeSuccess) {
  TempDir dir;
  fs::create_directory(dir / "save");
  if (GetParam().lay_out) GetParam().lay_out(dir.path());
  g_flushed.clear();
  SetSyncFunctionForTesting(RecordingSync);
  const Result<> written = GetParam().write(dir.path());
  SetSyncFunctionForTesting(nullptr);
  ASSERT_TRUE(written) << written.why_not().file << ": " << written.why_not().reason;
  for (const std::string& file : GetParam().files) EXPECT_EQ(DurableProblem(dir / file), "") << file;
}

INSTANTIATE_TEST_SUITE_P(EveryKeptFile, SyncOrder, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnatek
