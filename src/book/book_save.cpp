// The save's steps in their order, each on what the last one left.
#include "book/book_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace varnatek {
namespace {

std::array<std::int64_t, 5> StoreStamp(const std::filesystem::path& dir) {
  struct stat info {};
  if (::stat((dir / kStoreFileName).c_str(), &info) != 0) return {};
  return {static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino), info.st_size,
          info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

constexpr std::size_t kTailLimit = 4096;  // longer than any entry's line

// The history's size and its last line (up to kTailLimit bytes).
void RememberHistory(const std::filesystem::path& dir, BookOnDisk& on_disk) {
  on_disk.history_size = 0;
  on_disk.history_tail.clear();
  // Not blocking on a history that is no file (a fifo), and reading none.
  const int fd = ::open((dir / kHistoryFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t from = size > kTailLimit ? size - kTailLimit : 0;
    std::string tail(size - from, '\0');
    if (::pread(fd, tail.data(), tail.size(), static_cast<off_t>(from)) ==
        static_cast<ssize_t>(tail.size())) {
      // From the line end before the last line on, where there is one.
      const std::size_t end = tail.size() > 1 ? tail.rfind('\n', tail.size() - 2) : std::string::npos;
      if (end != std::string::npos) tail.erase(0, end + 1);
      on_disk.history_size = size;
      on_disk.history_tail = std::move(tail);
    }
  }
  ::close(fd);
}

// The renames appended to the history since RememberHistory: nullopt where
// the history no longer begins with what was remembered, or was none.
std::optional<std::vector<HistoryEntry>> RenamesAppended(const std::filesystem::path& dir,
                                                         const BookOnDisk& on_disk) {
  if (on_disk.history_size == 0) return std::nullopt;
  const int fd = ::open((dir / kHistoryFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<HistoryEntry>> renames;
  struct stat info {};
  std::string tail(on_disk.history_tail.size(), '\0');
  const std::uint64_t tail_from = on_disk.history_size - tail.size();
  // A store file changed with no entry appended came without its history
  // (a copy): its renames cannot be told from it.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) > on_disk.history_size &&
      ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(tail_from)) ==
          static_cast<ssize_t>(tail.size()) &&
      tail == on_disk.history_tail) {
    renames.emplace();
    // Read by the history's one line reader, from there on: only the
    // renames are kept.
    HistoryLines lines;
    if (lines.Open(dir / kHistoryFileName)) {
      lines.SeekTo(on_disk.history_size);
      for (Result<std::string_view> run = lines.NextRun(); run && !run->empty(); run = lines.NextRun())
        for (HistoryEntry& entry : ParseHistory(*run))
          if (entry.cause == ChangeCause::kRenamed) renames->push_back(std::move(entry));
    }
  }
  ::close(fd);
  return renames;
}

}  // namespace

std::vector<HistoryEntry> RenamesOf(std::span<const HistoryEntry> entries) {
  std::vector<HistoryEntry> renames;
  for (const HistoryEntry& entry : entries)
    if (entry.cause == ChangeCause::kRenamed) renames.push_back(entry);
  return renames;
}

StartedBookOnDisk StartBookOnDisk(const std::filesystem::path& dir, std::vector<std::uint8_t> store_bytes) {
  StartedBookOnDisk started;
  BookOnDisk& on_disk = started.on_disk;
  on_disk.store = std::move(store_bytes);
  on_disk.store_stamp = StoreStamp(dir);
  started.finished_save = CommitHistoryPending(dir, on_disk.store, on_disk.pending);
  RememberHistory(dir, on_disk);
  return started;
}

BookSave SaveBook(const std::filesystem::path& dir, const Book& book, std::span<const HistoryEntry> entries,
                  BookOnDisk& on_disk, MergeOnSave merge) {
  BookSave save;
  // What an earlier save left pending and the store file on disk carries
  // stays ahead of this save's entries; the rest belongs to a save that
  // never reached the disk.
  PendingHistory pending = on_disk.pending;
  pending.blocks.resize(CarriedBlocks(pending.blocks, on_disk.store));

  if (merge && StoreStamp(dir) != on_disk.store_stamp) {
    FileBytes now = ReadFileBytes(dir / kStoreFileName, kStoreFileSize + 1);
    if (now.ok() && now.bytes != on_disk.store) {
      const auto read =
          on_disk.store.empty() ? nullptr : std::make_unique<Book>(DecodeStoreFile(on_disk.store));
      Result<Book> merged = merge(read.get(), book, RenamesOf(entries), DecodeStoreFile(now.bytes),
                                  RenamesAppended(dir, on_disk));
      if (!merged) {
        save.store.book_error =
            WriteError{dir / kStoreFileName, kChangedUnderSaveReason + merged.why_not().reason};
        return save;
      }
      save.merged = std::move(merged).value();
      on_disk.store = std::move(now.bytes);
    }
  }
  const std::vector<std::uint8_t> bytes = EncodeStoreFile(save.merged ? *save.merged : book);
  if (!entries.empty())
    pending.blocks.push_back(
        {StoreChecksum(bytes), std::vector<HistoryEntry>(entries.begin(), entries.end())});
  // The history's size before the append, so that an append cut short is
  // told from one never begun, whatever the history ends with. A size kept
  // from an earlier save's append that was never made stays.
  if (!pending.history_size) pending.history_size = HistorySize(dir);
  const bool to_pending = !pending.unreadable && !pending.blocks.empty();
  const Result<> pending_written = to_pending ? WriteHistoryPending(dir, pending) : Result<>();
  if (to_pending && pending_written) on_disk.pending = pending;

  save.store = WriteStoreFile(dir, bytes, on_disk.store);
  if (save.store.book_error) return save;
  on_disk.store = bytes;
  on_disk.store_stamp = StoreStamp(dir);
  // Only this program's own pending file is removed after the append; one
  // that could not be made or read stays as it is.
  if (!pending_written) pending.unreadable = pending_written.why_not();
  if (const Result<> appended = AppendHistoryPending(dir, pending); !appended) {
    if (!pending_written) save.history_errors.push_back(pending_written.why_not());
    save.history_errors.push_back(appended.why_not());
    // Neither the history nor the pending file holds them.
    if (!to_pending || !pending_written)
      for (const PendingBlock& block : pending.blocks)
        save.unwritten_lines += FormatHistoryLines(block.entries);
    return save;
  }
  if (!pending_written) save.history_errors.push_back(pending_written.why_not());
  pending.unreadable = on_disk.pending.unreadable;
  on_disk.pending = pending;
  RememberHistory(dir, on_disk);
  return save;
}

}  // namespace varnatek
