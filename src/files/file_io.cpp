// Reading and atomically replacing whole files with POSIX calls, so that
// every failure (a full disk, a file-size limit, a read-only directory) is
// seen and reported rather than lost in a buffered stream.
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

namespace varnatek {
namespace {

SyncFunction g_sync = ::fsync;

// The umask as RememberProcessUmask read it; -1 before.
std::atomic<int> g_umask{-1};

constexpr std::string_view kTemporaryMark = ".vtk-tmp-";
constexpr std::size_t kRandomPartSize = 6;
constexpr std::string_view kRandomPartLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TemporaryFileName(std::string_view file_name, std::string_view random_part) {
  std::string name = ".";
  name += file_name;
  name += kTemporaryMark;
  name += random_part;
  return name;
}

// The umask the kernel shows for the process, which reading does not change;
// -1 where it shows none.
int UmaskFromProcStatus() {
  // Read with the program's own reader: a stream would bring in the C++
  // library's locales, which cost the program more memory than its book.
  const FileBytes status = ReadFileBytes("/proc/self/status", 1 << 14);
  const std::string_view text(reinterpret_cast<const char*>(status.bytes.data()), status.bytes.size());
  const std::size_t at = text.find("\nUmask:");
  if (at == std::string_view::npos) return -1;
  return static_cast<int>(std::strtol(std::string(text.substr(at + 7, 8)).c_str(), nullptr, 8));
}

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
  std::string temp;
  auto failure = [&](int error) { return WriteError{target, std::strerror(error)}; };

  // Made for the owner alone until it has its rights; a name taken by chance
  // is passed by.
  FileDescriptor fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temp = (directory / TemporaryFileName(target.filename().string())).string();
    fd = FileDescriptor(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid() && errno != EEXIST) return failure(errno);
  }
  if (!fd.valid()) return failure(EEXIST);

  // A new file gets the usual rights (0666 less the umask); a replaced one
  // keeps its rights, owner and group. Only root may give a file away, and an
  // ordinary user only to a group of their own: what may not be kept is left
  // as the process makes it.
  struct stat old_info {};
  const bool replaces = ::stat(target.c_str(), &old_info) == 0;
  if (replaces && (old_info.st_uid != ::geteuid() || old_info.st_gid != ::getegid())) {
    if (::fchown(fd.get(), old_info.st_uid, old_info.st_gid) != 0) [[maybe_unused]]
      const int ignored = ::fchown(fd.get(), static_cast<uid_t>(-1), old_info.st_gid);
  }
  ::fchmod(fd.get(), replaces ? (old_info.st_mode & 07777) : (0666 & ~static_cast<mode_t>(ProcessUmask())));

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

std::string TemporaryFileName(std::string_view file_name) {
  // Each thread draws its own; a name that is taken anyway is tried again by
  // the caller, so the draw needs only to differ, not to be secret.
  thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  std::string random_part(kRandomPartSize, ' ');
  std::uniform_int_distribution<std::size_t> letter(0, kRandomPartLetters.size() - 1);
  for (char& c : random_part) c = kRandomPartLetters[letter(random)];
  return TemporaryFileName(file_name, random_part);
}

std::optional<std::string> TemporaryFileTarget(std::string_view name) {
  if (name.size() < 1 + kTemporaryMark.size() + kRandomPartSize) return std::nullopt;
  const std::string_view random_part = name.substr(name.size() - kRandomPartSize);
  const std::string_view file_name =
      name.substr(1, name.size() - 1 - kTemporaryMark.size() - kRandomPartSize);
  if (file_name.empty() || random_part.find_first_not_of(kRandomPartLetters) != std::string_view::npos ||
      TemporaryFileName(file_name, random_part) != name)
    return std::nullopt;
  return std::string(file_name);
}

bool IsTemporaryFileName(std::string_view name, std::string_view suffix) {
  const std::optional<std::string> target = TemporaryFileTarget(name);
  return target && target->ends_with(suffix);
}

void RememberProcessUmask() {
  int mask = UmaskFromProcStatus();
  if (mask < 0) {
    // The only place the program touches its umask: at start, before any
    // thread, where setting it back at once can race with nothing.
    const mode_t started_with = ::umask(0);
    ::umask(started_with);
    mask = static_cast<int>(started_with);
  }
  g_umask = mask;
}

unsigned ProcessUmask() {
  int mask = g_umask;
  if (mask < 0) {
    // Where nothing remembered it; the kernel's figure, and without it the
    // strictest mask, which exposes nothing.
    mask = UmaskFromProcStatus();
    if (mask < 0) mask = 077;
    g_umask = mask;
  }
  return static_cast<unsigned>(mask);
}

void SetSyncFunctionForTesting(SyncFunction sync) { g_sync = sync ? sync : ::fsync; }

}  // namespace varnatek
