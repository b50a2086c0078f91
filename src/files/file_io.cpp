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

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes) {
  return WriteAll(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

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

namespace {

// Opens name in dir_fd (AT_FDCWD for a path) as a regular file for reading;
// extra_flags adds O_NOFOLLOW where a link must not be followed.
OpenedFile OpenRegular(int dir_fd, const char* name, int extra_flags) {
  OpenedFile opened;
  FileDescriptor fd(::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extra_flags));
  if (!fd.valid()) {
    const int error = errno;
    struct stat link {};
    const bool is_link = ::fstatat(dir_fd, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
    if (error == ENOENT && is_link)
      opened.why_not = kDanglingLinkReason;
    else if (error == ELOOP && is_link && (extra_flags & O_NOFOLLOW) != 0)
      opened.why_not = "a symbolic link, not a regular file";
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

FileBytes ReadFromStart(int fd, std::size_t max_size) {
  FileBytes read;
  read.bytes.resize(max_size);
  std::size_t done = 0;
  while (done < max_size) {
    const ssize_t n = ::pread(fd, read.bytes.data() + done, max_size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read.why_not = std::strerror(errno);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  read.bytes.resize(done);
  return read;
}

FileBytes ReadOpened(OpenedFile opened, std::size_t max_size) {
  if (!opened.ok()) {
    FileBytes read;
    read.missing = opened.missing;
    read.why_not = std::move(opened.why_not);
    return read;
  }
  return ReadFromStart(opened.fd.get(), max_size);
}

}  // namespace

OpenedFile OpenRegularFile(const std::filesystem::path& file) {
  return OpenRegular(AT_FDCWD, file.c_str(), 0);
}

OpenedFile OpenRegularFileIn(int dir_fd, const std::string& name) {
  return OpenRegular(dir_fd, name.c_str(), O_NOFOLLOW);
}

FileBytes ReadFileBytes(const std::filesystem::path& file, std::size_t max_size) {
  return ReadOpened(OpenRegularFile(file), max_size);
}

FileBytes ReadFileBytesIn(int dir_fd, const std::string& name, std::size_t max_size) {
  return ReadOpened(OpenRegularFileIn(dir_fd, name), max_size);
}

FileBytes ReadOpenedFileBytes(const FileDescriptor& fd, std::size_t max_size) {
  return ReadFromStart(fd.get(), max_size);
}

Result<> ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  return ReplaceFile(target, bytes, Flush::kToDisk);
}

Result<> ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, Flush flush) {
  const std::filesystem::path directory = target.parent_path();
  const char* dir_name = directory.empty() ? "." : directory.c_str();
  FileDescriptor dir_fd(::open(dir_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A directory the process may write in but not read is still written in;
  // only its flush to the disk is then passed by.
  if (!dir_fd.valid() && errno == EACCES)
    dir_fd = FileDescriptor(::open(dir_name, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid()) return WriteError{target, std::strerror(errno)};
  return ReplaceFileIn(dir_fd.get(), target.filename().string(), bytes, flush, target);
}

Result<> ReplaceFileIn(int dir_fd, const std::string& name, std::span<const std::uint8_t> bytes, Flush flush,
                       const std::filesystem::path& shown) {
  return ReplaceFileInWith(
      dir_fd, name, [bytes](int fd) { return WriteAll(fd, bytes); }, flush, shown);
}

Result<> ReplaceFileWith(const std::filesystem::path& target, const std::function<bool(int fd)>& write) {
  const std::filesystem::path directory = target.parent_path();
  const char* dir_name = directory.empty() ? "." : directory.c_str();
  FileDescriptor dir_fd(::open(dir_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid()) return WriteError{target, std::strerror(errno)};
  return ReplaceFileInWith(dir_fd.get(), target.filename().string(), write, Flush::kToDisk, target);
}

Result<> ReplaceFileInWith(int dir_fd, const std::string& name, const std::function<bool(int fd)>& write,
                           Flush flush, const std::filesystem::path& shown) {
  const bool sync = flush == Flush::kToDisk;
  std::string temp;
  auto failure = [&](int error) { return WriteError{shown, std::strerror(error)}; };

  // Made for the owner alone until it has its rights; a name taken by chance
  // is passed by.
  FileDescriptor fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temp = TemporaryFileName(name);
    fd = FileDescriptor(
        ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid() && errno != EEXIST) return failure(errno);
  }
  if (!fd.valid()) return failure(EEXIST);

  // A new file gets the usual rights (0666 less the umask); a replaced
  // regular file keeps its permission bits, owner and group. Only root may
  // give a file away, and an ordinary user only to a group of their own:
  // what may not be kept is left as the process makes it. A link lends
  // nothing, and no bit beyond the permissions is ever kept: a setuid or
  // setgid file replaced by the program's bytes would run them as its owner.
  struct stat old_info {};
  const bool replaces =
      ::fstatat(dir_fd, name.c_str(), &old_info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old_info.st_mode);
  if (replaces && (old_info.st_uid != ::geteuid() || old_info.st_gid != ::getegid())) {
    if (::fchown(fd.get(), old_info.st_uid, old_info.st_gid) != 0) [[maybe_unused]]
      const int ignored = ::fchown(fd.get(), static_cast<uid_t>(-1), old_info.st_gid);
  }
  ::fchmod(fd.get(), replaces ? (old_info.st_mode & 0777) : (0666 & ~static_cast<mode_t>(ProcessUmask())));

  int error = 0;
  if (!write(fd.get()) || (sync && g_sync(fd.get()) != 0)) error = errno;
  if (!fd.Close() && error == 0) error = errno;
  if (error == 0 && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(dir_fd, temp.c_str(), 0);
    return failure(error);
  }
  if (sync) g_sync(dir_fd);
  return {};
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

int SyncFile(int fd) { return g_sync(fd); }

void SyncDirectory(const std::filesystem::path& dir) {
  const FileDescriptor dir_fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.valid()) g_sync(dir_fd.get());
}

void SetSyncFunctionForTesting(SyncFunction sync) { g_sync = sync ? sync : ::fsync; }

}  // namespace varnatek
