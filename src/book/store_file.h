// The store file "varnatek.dat": the whole book and where the user stood,
// read at start and written at each save, and its backup "varnatek.bak", the
// store file as it was before the last save. Between the two the journal
// keeps the session (journal.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "book/book.h"
#include "files/file_io.h"
#include "files/result.h"

namespace varnatek {

inline constexpr char kStoreFileName[] = "varnatek.dat";
inline constexpr char kBackupFileName[] = "varnatek.bak";
inline constexpr std::size_t kStoreFileSize = 39410;

// The store file's bytes for a book.
std::vector<std::uint8_t> EncodeStoreFile(const Book& book);

// Fills the book from the bytes of a store file of any length: what the
// bytes do not reach keeps its start-up zero, bytes past 39410 are ignored,
// and the view state is brought into range.
Book DecodeStoreFile(std::span<const std::uint8_t> bytes);

// The book in dir/varnatek.dat; the default book when no file has that name.
// A file that exists but cannot be read to its end (no permission, a
// directory, a FIFO, a device, a link to nothing, a failing disk) gives why
// instead, and must then not be written over.
struct LoadedBook {
  Book book;
  std::vector<std::uint8_t> bytes;  // the file as read (empty where there is none)
};
Result<LoadedBook> LoadStoreFile(const std::filesystem::path& dir);
// The same through an open of the store file made already (the book lock's,
// BookLock::store_file), so that the file is opened once; where opened holds
// none, the file is read by its name.
Result<LoadedBook> LoadStoreFile(const std::filesystem::path& dir, const FileDescriptor& opened);

// The file the store file's name stands for: dir/varnatek.dat itself, or the
// file a symbolic link of that name leads to, which is where the store file
// is really written; why not, when a link cannot be followed.
Result<std::filesystem::path> StoreFileTarget(const std::filesystem::path& dir);

// What a save did. The book is written unless book_error says why not; the
// store file it replaced became dir/varnatek.bak unless backup_error says why
// not. The two never stand for each other: the book is written first, and the
// old backup is replaced only once the new book is in place, so a save that
// fails keeps the last backup, and a backup that fails costs no book.
struct StoreFileWrite {
  std::optional<WriteError> book_error;
  std::optional<WriteError> backup_error;
  // The store file already held these very bytes: neither it nor the backup
  // was touched, so the backup still holds the book before the last change.
  bool unchanged = false;
};

// Writes bytes (a book's EncodeStoreFile) to dir/varnatek.dat whole or not
// at all. stored is what the store file holds as this program last read or
// wrote it: a file that holds bytes already is left alone, and where no
// second name for the backup can be made the backup is written from stored,
// so the file is not read again. A store file that is a symbolic link is
// written through it: the file it points to is replaced in its own
// directory and the link stays. A store file without write permission is
// not replaced ("read-only" in the reason).
StoreFileWrite WriteStoreFile(const std::filesystem::path& dir, std::span<const std::uint8_t> bytes,
                              std::span<const std::uint8_t> stored);

// The reason WriteStoreFile gives for a store file without write permission
// (a read-only file system is named as such).
inline constexpr char kReadOnlyReason[] = "the file is read-only";

}  // namespace varnatek
