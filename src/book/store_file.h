// The store file "varnatek.dat": the whole book and where the user stood,
// read once at start and written once at exit, and its backup
// "varnatek.bak", the store file as it was before the last save.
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
  std::string why_not;
  bool ok() const { return why_not.empty(); }
};
LoadedBook LoadStoreFile(const std::filesystem::path& dir);

// LoadStoreFile for callers that know the file can be read: throws
// std::runtime_error when it cannot.
Book ReadStoreFile(const std::filesystem::path& dir);

// Writes dir/varnatek.dat whole or not at all. A store file that is a
// symbolic link is written through it: the file it points to is replaced in
// its own directory and the link stays. A store file without write
// permission is not replaced ("read-only" in the reason). The file replaced
// becomes dir/varnatek.bak; a failure to keep it is reported after the book
// has been written.
std::optional<WriteError> WriteStoreFile(const Book& book, const std::filesystem::path& dir);

// The reason WriteStoreFile gives for a store file without write permission.
inline constexpr char kReadOnlyReason[] = "the file is read-only";

}  // namespace varnatek
