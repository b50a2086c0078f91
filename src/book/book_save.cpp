// The save's steps in their order, each on what the last one left.
#include "book/book_save.h"

#include <sys/stat.h>

#include <memory>

namespace varnatek {
namespace {

std::array<std::int64_t, 5> StoreStamp(const std::filesystem::path& dir) {
  struct stat info {};
  if (::stat((dir / kStoreFileName).c_str(), &info) != 0) return {};
  return {static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino), info.st_size,
          info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

}  // namespace

BookOnDisk StartBookOnDisk(const std::filesystem::path& dir, std::vector<std::uint8_t> store_bytes,
                           std::optional<WriteError>& history_error) {
  BookOnDisk on_disk;
  on_disk.store = std::move(store_bytes);
  on_disk.store_stamp = StoreStamp(dir);
  history_error = CommitHistoryPending(dir, on_disk.store, on_disk.pending);
  return on_disk;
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
      std::string why_not;
      save.merged = merge(read.get(), book, DecodeStoreFile(now.bytes), why_not);
      if (!save.merged) {
        save.store.book_error = WriteError{dir / kStoreFileName, kChangedUnderSaveReason + why_not};
        return save;
      }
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
  std::optional<WriteError> pending_error;
  const bool to_pending = !pending.unreadable && !pending.blocks.empty();
  if (to_pending) pending_error = WriteHistoryPending(dir, pending);
  if (to_pending && !pending_error) on_disk.pending = pending;

  save.store = WriteStoreFile(dir, bytes, on_disk.store);
  if (save.store.book_error) return save;
  on_disk.store = bytes;
  on_disk.store_stamp = StoreStamp(dir);
  // Only this program's own pending file is removed after the append; one
  // that could not be made or read stays as it is.
  if (pending_error) pending.unreadable = pending_error;
  if (auto error = AppendHistoryPending(dir, pending)) {
    if (pending_error) save.history_errors.push_back(*pending_error);
    save.history_errors.push_back(*error);
    // Neither the history nor the pending file holds them.
    if (!to_pending || pending_error)
      for (const PendingBlock& block : pending.blocks)
        save.unwritten_lines += FormatHistoryLines(block.entries);
    return save;
  }
  if (pending_error) save.history_errors.push_back(*pending_error);
  pending.unreadable = on_disk.pending.unreadable;
  on_disk.pending = pending;
  return save;
}

}  // namespace varnatek
