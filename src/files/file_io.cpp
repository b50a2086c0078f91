// Reading and atomically replacing whole files with POSIX calls, so that
// every failure (a full disk, a file-size limit, a read-only directory) is
// seen and reported rather than lost in a buffered stream.
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnatek {
namespace {

SyncFunction g_sync = ::fsync;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& directory) {
  FileDescriptor fd(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) g_sync(fd.get());
}

std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::Close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

OpenedFile OpenRegularFile(const std::filesystem::path& file) {
  OpenedFile opened;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      opened.why_not = "a dangling symbolic link";
    else if (error == ENOENT)
      opened.missing = true;
    else
      opened.why_not = std::strerror(error);
    return opened;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    opened.why_not = std::strerror(errno);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.why_not = NotRegularReason(info.st_mode);
    return opened;
  }
  // Reads wait for the disk as usual from here on.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  opened.fd = std::move(fd);
  return opened;
}

FileBytes ReadFileBytes(const std::filesystem::path& file, std::size_t max_size) {
  FileBytes read;
  OpenedFile opened = OpenRegularFile(file);
  if (!opened.ok()) {
    read.missing = opened.missing;
    read.why_not = std::move(opened.why_not);
    return read;
  }
  read.bytes.resize(max_size);
  std::size_t done = 0;
  while (done < max_size) {
    const ssize_t n = ::read(opened.fd.get(), read.bytes.data() + done, max_size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read.why_not = std::strerror(errno);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  read.bytes.resize(done);
  return read;
}

std::optional<WriteError> ReplaceFile(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes) {
  return ReplaceFile(target, bytes, Flush::kToDisk);
}

std::optional<WriteError> ReplaceFile(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes, Flush flush) {
  const bool sync = flush == Flush::kToDisk;
  const std::filesystem::path directory = target.parent_path();
  std::string temp = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  auto failure = [&](int error) { return WriteError{target, std::strerror(error)}; };

  FileDescriptor fd(::mkstemp(temp.data()));
  if (!fd.valid()) return failure(errno);

  // A new file gets the usual rights (0666 less the umask), not mkstemp's 0600;
  // a replaced one keeps its rights, owner and group. Only root may give a
  // file away, and an ordinary user only to a group of their own: what may
  // not be kept is left as the process makes it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat old_info {};
  const bool replaces = ::stat(target.c_str(), &old_info) == 0;
  if (replaces && (old_info.st_uid != ::geteuid() || old_info.st_gid != ::getegid())) {
    if (::fchown(fd.get(), old_info.st_uid, old_info.st_gid) != 0) [[maybe_unused]]
      const int ignored = ::fchown(fd.get(), static_cast<uid_t>(-1), old_info.st_gid);
  }
  ::fchmod(fd.get(), replaces ? (old_info.st_mode & 07777) : (0666 & ~mask));

  int error = 0;
  if (!WriteAll(fd.get(), bytes) || (sync && g_sync(fd.get()) != 0)) error = errno;
  if (!fd.Close() && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return failure(error);
  }
  if (sync) SyncDirectory(directory);
  return std::nullopt;
}

bool IsReplaceTemporaryName(std::string_view name, std::string_view suffix) {
  constexpr std::size_t kRandomPart = 6;
  if (name.size() < 1 + suffix.size() + 1 + kRandomPart || name[0] != '.') return false;
  const std::string_view file = name.substr(1, name.size() - 1 - 1 - kRandomPart);
  return file.ends_with(suffix) && name[name.size() - 1 - kRandomPart] == '.';
}

void SetSyncFunctionForTesting(SyncFunction sync) { g_sync = sync ? sync : ::fsync; }

}  // namespace varnatek
