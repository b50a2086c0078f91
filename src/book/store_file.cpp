// The store file's eleven pieces, in the order they lie in the file.
#include "book/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "files/byte_codec.h"

namespace varnatek {

std::vector<std::uint8_t> EncodeStoreFile(const Book& book) {
  ByteWriter out(kStoreFileSize);
  for (const auto& row : book.TimeTable)
    for (std::uint32_t time : row) out.PutU32(time);
  for (const auto& name : book.PlayerNames) out.PutBytes(name.data(), name.size());
  for (const auto& preset : book.ShowPresets) out.PutBytes(preset.data(), preset.size());
  out.PutU8(book.MultiplayerMode);
  out.PutU8(book.CursorColumn);
  out.PutU8(book.CursorRow);
  out.PutU8(book.FirstRowLevel);
  out.PutU8(book.ReferenceColumn);
  out.PutU8(book.CurrentLevel);
  out.PutBytes(book.ShownPlayers.data(), book.ShownPlayers.size());
  out.PutU8(book.RatingMode);
  return out.bytes();
}

Book DecodeStoreFile(std::span<const std::uint8_t> bytes) {
  Book book;
  ByteReader in(bytes.first(std::min(bytes.size(), kStoreFileSize)));
  for (auto& row : book.TimeTable)
    for (std::uint32_t& time : row) in.GetU32(time);
  for (auto& name : book.PlayerNames) in.GetBytes(name.data(), name.size());
  for (auto& preset : book.ShowPresets) in.GetBytes(preset.data(), preset.size());
  in.GetU8(book.MultiplayerMode);
  in.GetU8(book.CursorColumn);
  in.GetU8(book.CursorRow);
  in.GetU8(book.FirstRowLevel);
  in.GetU8(book.ReferenceColumn);
  in.GetU8(book.CurrentLevel);
  in.GetBytes(book.ShownPlayers.data(), book.ShownPlayers.size());
  in.GetU8(book.RatingMode);
  ClampViewState(book);
  CheckViewStateInRange(book, "as read from a store file or a journal");
  return book;
}

namespace {

// One byte more than a store file holds, so that a longer file is not taken
// for the one a save wrote.
constexpr std::size_t kStoreReadSize = kStoreFileSize + 1;

Result<LoadedBook> BookOfRead(const std::filesystem::path& dir, FileBytes read) {
  if (read.missing) return LoadedBook{MakeDefaultBook(), {}};
  if (!read.ok()) return WriteError{dir / kStoreFileName, read.why_not};
  Book book = DecodeStoreFile(read.bytes);
  return LoadedBook{std::move(book), std::move(read.bytes)};
}

}  // namespace

Result<LoadedBook> LoadStoreFile(const std::filesystem::path& dir) {
  return BookOfRead(dir, ReadFileBytes(dir / kStoreFileName, kStoreReadSize));
}

Result<LoadedBook> LoadStoreFile(const std::filesystem::path& dir, const FileDescriptor& opened) {
  if (!opened.valid()) return LoadStoreFile(dir);
  return BookOfRead(dir, ReadOpenedFileBytes(opened, kStoreReadSize));
}

Result<std::filesystem::path> StoreFileTarget(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / kStoreFileName;
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
  std::error_code error;
  std::filesystem::path target = std::filesystem::canonical(file, error);
  if (error) return WriteError{file, error.message()};
  return target;
}

namespace {

// Why a store file that exists is not to be written over: it is read-only
// (to everyone, or to this user), or the file system it is on is.
std::optional<std::string> ReadOnlyReason(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  if ((info.st_mode & 0222) == 0) return kReadOnlyReason;
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
  if (errno == EROFS) return std::strerror(EROFS);
  return kReadOnlyReason;
}

// A second name for the file being replaced, made before the replace, that
// becomes the backup once the replace has succeeded: no bytes are copied,
// and a failed replace leaves nothing behind.
class BackupLink {
 public:
  BackupLink(const std::filesystem::path& old_file, const std::filesystem::path& backup) : backup_(backup) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path temp = backup.parent_path() / TemporaryFileName(backup.filename().string());
      if (::link(old_file.c_str(), temp.c_str()) == 0) {
        temp_ = temp;
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  BackupLink(const BackupLink&) = delete;
  BackupLink& operator=(const BackupLink&) = delete;
  ~BackupLink() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  bool made() const { return !temp_.empty(); }
  Result<> Keep() {
    if (::rename(temp_.c_str(), backup_.c_str()) != 0) return WriteError{backup_, std::strerror(errno)};
    temp_.clear();
    SyncDirectory(backup_.parent_path());
    return {};
  }

 private:
  std::filesystem::path backup_;
  std::filesystem::path temp_;
};

}  // namespace

StoreFileWrite WriteStoreFile(const std::filesystem::path& dir, std::span<const std::uint8_t> bytes,
                              std::span<const std::uint8_t> stored) {
  const std::filesystem::path file = dir / kStoreFileName;
  const std::filesystem::path backup = dir / kBackupFileName;
  StoreFileWrite result;
  const auto book_failed = [&](std::string reason) {
    result.book_error = WriteError{file, std::move(reason)};
    return result;
  };
  const Result<std::filesystem::path> target = StoreFileTarget(dir);
  if (!target) return book_failed(target.why_not().reason);

  struct stat info {};
  const bool exists = ::stat(target->c_str(), &info) == 0;
  // A store file that already holds the book needs no write, read-only or not.
  if (exists && static_cast<std::size_t>(info.st_size) == bytes.size() &&
      std::equal(bytes.begin(), bytes.end(), stored.begin(), stored.end())) {
    result.unchanged = true;
    return result;
  }
  if (auto read_only = ReadOnlyReason(*target)) return book_failed(*read_only);
  if (!exists) {
    // A first save: nothing to keep.
    if (const Result<> written = ReplaceFile(*target, bytes); !written)
      return book_failed(written.why_not().reason);
    return result;
  }
  // The old file is kept under a second name, or where none can be made
  // there (another file system, one without hard links, a directory that
  // takes no new name) as a copy of the bytes it held: those last read, or,
  // for a file longer than what was read of it, the whole file read now.
  BackupLink link(*target, backup);
  FileBytes old;
  if (!link.made()) {
    if (stored.size() == static_cast<std::size_t>(info.st_size))
      old.bytes.assign(stored.begin(), stored.end());
    else
      old = ReadFileBytes(*target, static_cast<std::size_t>(info.st_size));
  }
  if (const Result<> written = ReplaceFile(*target, bytes); !written)
    return book_failed(written.why_not().reason);
  // The new book is in place; only now does the old one become the backup.
  const auto keep_old = [&]() -> Result<> {
    if (link.made()) return link.Keep();
    if (!old.ok()) return WriteError{backup, old.why_not};
    return ReplaceFile(backup, old.bytes);
  };
  if (const Result<> kept = keep_old(); !kept) result.backup_error = kept.why_not();
  return result;
}

}  // namespace varnatek
