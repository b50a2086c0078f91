// The save of a book with its history, at Esc as in varnatek import: the
// entries go whole into the pending file first, then the store file is
// replaced (its backup kept), then the entries are appended to the history.
// A save cut short anywhere loses no entry and doubles none. The save works
// from what the book directory held as last read or written, so that it
// reads no file again.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "book/store_file.h"
#include "files/file_io.h"
#include "files/result.h"

namespace varnatek {

// What the book directory holds as this program last read or wrote it: the
// state the pending-history protocol's steps P1 to P7 (history.h) work on.
struct BookOnDisk {
  std::vector<std::uint8_t> store;  // the store file's bytes; empty where there is none
  PendingHistory pending;           // entries a save could not yet append
  // The store file's inode, size and time as last read or written, so that
  // a save tells a file changed under it without reading it again.
  std::array<std::int64_t, 5> store_stamp{};
  // The history's size and its last line as last read or written, so that
  // the entries appended on disk since (a git pull) are told from the rest.
  std::uint64_t history_size = 0;
  std::string history_tail{};
};

// At start, with the store file as read: a save cut short between the store
// file and the history is finished (CommitHistoryPending). What the book
// directory then holds stands either way; a finish that failed is a failed
// write for the caller to report.
struct StartedBookOnDisk {
  BookOnDisk on_disk;
  Result<> finished_save;
};
StartedBookOnDisk StartBookOnDisk(const std::filesystem::path& dir, std::vector<std::uint8_t> store_bytes);

// What a save did. The book is written unless store.book_error says why
// not; history_errors are set only where it was written. Where the pending
// file cannot be made the entries are appended to the history directly once
// the store file is in place, and where neither can be written the save
// still stands and unwritten_lines holds the entries in the history's own
// form, for standard error, so that they can be kept by hand. A history that
// cannot be written, or is not a history of this program, keeps its entries
// pending for the next save.
struct BookSave {
  StoreFileWrite store;
  // The book written where the store file on disk had changed since it was
  // read and the two were merged; none where the book was written as given.
  std::optional<Book> merged;
  std::vector<WriteError> history_errors;
  std::string unwritten_lines;
};

// The line on standard error in front of a save's unwritten_lines.
inline constexpr char kUnwrittenHistoryText[] =
    "neither varnatek.log nor varnatek.log.pending could take the history of this save; its entries follow, "
    "to be added to varnatek.log by hand";

// The renames of entries (kRenamed, in their order).
std::vector<HistoryEntry> RenamesOf(std::span<const HistoryEntry> entries);

// How a save puts its book together with a store file that changed on disk
// under it (a git pull by hand, a copy): the book as read (none where there
// was no store file), the book being saved with the renames of the save's
// entries, and the one on disk with the renames appended to the history on
// disk since the book was read (nullopt where they cannot be told: the
// history was rewritten, or there was none); the merged book, or why not
// (the conflict, as the reason; the save names the store file).
using MergeOnSave = Result<Book> (*)(const Book* read, const Book& saving,
                                     const std::vector<HistoryEntry>& saving_renames, const Book& on_disk,
                                     const std::optional<std::vector<HistoryEntry>>& on_disk_renames);

// The start of the reason a save gives where the store file changed on disk
// and the two books cannot be merged; the conflict follows.
inline constexpr char kChangedUnderSaveReason[] = "changed on disk and cannot be merged: ";

// Saves book with the entries of its changes; on_disk is kept in step with
// what the directory then holds. With merge, a store file that is no longer
// the one last read or written is merged with, never written over: the
// merged book is written, its backup is the book that was on disk, and the
// entries are appended to the history as it stands. Where the two cannot be
// merged nothing is written, and store.book_error says why.
BookSave SaveBook(const std::filesystem::path& dir, const Book& book, std::span<const HistoryEntry> entries,
                  BookOnDisk& on_disk, MergeOnSave merge = nullptr);

}  // namespace varnatek
