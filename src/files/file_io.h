// Whole-file reading and the one way every file of the program is written:
// a complete temporary file in the same directory, renamed over the old one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/result.h"

namespace varnatek {

// Closes a descriptor on every way out of a scope.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and says whether the close itself succeeded (NFS and some
  // file systems report a failed write only here).
  bool Close();

 private:
  int fd_ = -1;
};

// Why something of a name is not a file to read or write: a symbolic link
// that leads nowhere, or (by its mode) a directory, a FIFO, a device or a
// socket. Every command names these in the same words.
inline constexpr char kDanglingLinkReason[] = "a dangling symbolic link";
std::string NotRegularReason(mode_t mode);

// A file opened for reading, or why not. Only a regular file is opened: the
// name is opened without waiting and then looked at, so that a FIFO or a
// device of that name is refused rather than waited on, and nothing can
// change between a look at the name and the open.
struct OpenedFile {
  FileDescriptor fd;
  bool missing = false;  // nothing at all has that name
  std::string why_not;   // why something of that name cannot be read
  bool ok() const { return fd.valid(); }
};
OpenedFile OpenRegularFile(const std::filesystem::path& file);

// The same for a name in a directory held open by dir_fd, never followed
// out of it: a symbolic link of that name is refused as one.
OpenedFile OpenRegularFileIn(int dir_fd, const std::string& name);

// The bytes of a file from its start, at most max_size of them.
struct FileBytes {
  std::vector<std::uint8_t> bytes;
  bool missing = false;
  std::string why_not;  // set too when a read fails before the end
  bool ok() const { return !missing && why_not.empty(); }
};
FileBytes ReadFileBytes(const std::filesystem::path& file, std::size_t max_size);
FileBytes ReadFileBytesIn(int dir_fd, const std::string& name, std::size_t max_size);
// The same through a regular file opened already, read from its start
// whatever its offset, which stays where it was.
FileBytes ReadOpenedFileBytes(const FileDescriptor& fd, std::size_t max_size);

// Replaces target with bytes, or leaves it exactly as it was. The bytes go
// to a new temporary file beside the target (named by TemporaryFileName), are
// flushed to the disk, and the temporary file is renamed over the target; the
// directory is synced so the rename survives a power cut. A regular file
// replaced keeps its permission bits (never setuid, setgid or sticky), and
// its owner and group where the process may set them; a file made new gets
// 0666 less the process's umask. A symbolic link at target is itself
// replaced, by a file made new: what it leads to lends nothing and is left
// as it was. On any failure the temporary file is removed and the reason
// comes back.
Result<> ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// The one form of the program's temporary file names, which no user would
// type: "." + the file's name + ".vtk-tmp-" + six letters or digits. The
// replace and the store file's backup make their temporary files under it,
// and the removal of what a killed program left matches only it.
std::string TemporaryFileName(std::string_view file_name);

// Whether name has that form for a file whose name ends with suffix.
bool IsTemporaryFileName(std::string_view name, std::string_view suffix);

// The name of the file a temporary file of that form was made for; nullopt
// for a name not of that form.
std::optional<std::string> TemporaryFileTarget(std::string_view name);

// Reads the process's umask once, at start and before any thread: reading it
// with umask() means setting it for a moment, and a file another thread
// created in that moment would get the wrong rights. The process never
// changes its umask after that; ReplaceFile reads the value kept here (and,
// where this was not called, the one the kernel shows in /proc/self/status).
void RememberProcessUmask();
unsigned ProcessUmask();

// ReplaceFile without the flushes to the disk, for files that can always be
// made again (the published site): a reader still never sees half a file,
// but a power cut may leave the old one or an empty one.
enum class Flush : bool { kToDisk, kNone };
Result<> ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, Flush flush);

// ReplaceFile for a name in a directory held open by dir_fd, so that nothing
// on the way to it can lead the write elsewhere; shown is how the file is
// named in a WriteError.
Result<> ReplaceFileIn(int dir_fd, const std::string& name, std::span<const std::uint8_t> bytes, Flush flush,
                       const std::filesystem::path& shown);

// ReplaceFile for bytes made as they are written: write gets the temporary
// file's descriptor and returns false, with errno set, where it failed
// (errno 0 where it gave up for a reason of its own). For a file too long
// to hold in memory.
Result<> ReplaceFileWith(const std::filesystem::path& target, const std::function<bool(int fd)>& write);
Result<> ReplaceFileInWith(int dir_fd, const std::string& name, const std::function<bool(int fd)>& write,
                           Flush flush, const std::filesystem::path& shown);

// Writes all of bytes to fd, through short writes and signals; false with
// errno where it failed.
bool WriteAllBytes(int fd, std::string_view bytes);

// The flushes to the disk, the only ones the program makes: SyncFile flushes
// what was written to an open file (0, or -1 with errno set), and
// SyncDirectory the names in dir, which a file made or renamed there keeps
// over a power cut only once its directory is flushed too. A directory the
// process may write in but not read is passed by, as ReplaceFile passes it.
int SyncFile(int fd);
void SyncDirectory(const std::filesystem::path& dir);

// The flush to the disk that every sync goes through; a test may put a
// failing one in its place to see that every writer reports what the disk
// reports, or one that records what is flushed, and when.
using SyncFunction = int (*)(int fd);
void SetSyncFunctionForTesting(SyncFunction sync);

}  // namespace varnatek
