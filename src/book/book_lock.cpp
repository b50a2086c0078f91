// flock on the book directory and on the store file; the holder's process id
// from /proc/locks, where the kernel lists every lock with the file's device
// and inode.
#include "book/book_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "book/history.h"
#include "book/journal.h"
#include "book/player_file.h"
#include "book/store_file.h"

namespace varnatek {
namespace {

// The process holding a flock lock on the file of info, or 0.
pid_t FlockHolder(const struct stat& info) {
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has
    // "->" after the number and is not the holder.
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    fields >> number >> kind;
    if (kind == "->" || kind != "FLOCK") continue;
    fields >> mode >> access >> pid >> file;
    if (file == wanted) return static_cast<pid_t>(std::atol(pid.c_str()));
  }
  return 0;
}

// Takes an exclusive flock on fd without waiting, or says who or what
// refuses it.
Result<Done, BookLock::Refusal> TakeFlock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    BookLock::Refusal refusal;
    if (errno == EWOULDBLOCK) {
      struct stat info {};
      if (::fstat(fd, &info) == 0) refusal.holder = FlockHolder(info);
    } else {
      refusal.why_not = std::strerror(errno);
    }
    return refusal;
  }
  return {};
}

// Whether name is a temporary file of the replace of a file whose name ends
// with one of endings.
bool IsTemporaryOfAny(const std::string& name, std::span<const std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(),
                     [&](std::string_view ending) { return IsTemporaryFileName(name, ending); });
}

// Removes the regular files in folder whose names are temporary files of the
// replace that match.
template <typename Matches>
void RemoveTemporaryFiles(const std::filesystem::path& folder, Matches matches) {
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(folder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (matches(it->path().filename().string()) && it->is_regular_file(ignored))
      std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

void BookLock::RemoveLeftoverTemporaryFiles(const std::filesystem::path& dir,
                                            std::span<const std::string_view> other_endings) const {
  if (!held()) return;
  constexpr std::string_view kOwnFiles[] = {kStoreFileName, kBackupFileName, kJournalFileName,
                                            kHistoryPendingFileName};
  constexpr std::string_view kSaveFiles[] = {".tim", ".pel"};
  RemoveTemporaryFiles(dir, [&](const std::string& name) {
    return IsTemporaryOfAny(name, kOwnFiles) || IsTemporaryOfAny(name, other_endings);
  });
  RemoveTemporaryFiles(dir / kSaveDirectoryName,
                       [&](const std::string& name) { return IsTemporaryOfAny(name, kSaveFiles); });
  // Beside a store file reached through a link: that file's own, and only
  // while its lock is held, as another book may lead to the same directory.
  if (!store_fd_.valid() || store_target_ == dir / kStoreFileName) return;
  const std::string target_name = store_target_.filename().string();
  const std::size_t temporary_size = TemporaryFileName(target_name).size();
  RemoveTemporaryFiles(store_target_.parent_path(), [&](const std::string& name) {
    return name.size() == temporary_size && IsTemporaryFileName(name, target_name);
  });
}

Result<BookLock, BookLock::Refusal> BookLock::Take(const std::filesystem::path& dir) {
  FileDescriptor dir_fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid()) return Refusal{.why_not = std::strerror(errno)};
  if (Result<Done, Refusal> locked = TakeFlock(dir_fd.get()); !locked) return locked.why_not();

  // The store file where it exists and can be read; one that cannot is
  // refused when the book is read, and a first save has nothing to share.
  const std::filesystem::path target = StoreFileTarget(dir).value_or(dir / kStoreFileName);
  OpenedFile store = OpenRegularFile(target);
  if (store.ok()) {
    if (Result<Done, Refusal> locked = TakeFlock(store.fd.get()); !locked) {
      if (locked.why_not().why_not.empty()) return locked.why_not();
      // A file system that locks no files: the book directory's lock stands alone.
      store.fd = FileDescriptor();
    }
  }
  return BookLock(std::move(dir_fd), std::move(store.fd), std::move(target));
}

}  // namespace varnatek
