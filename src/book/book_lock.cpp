// flock on the book directory; the holder's process id from /proc/locks,
// where the kernel lists every lock with the file's device and inode.
#include "book/book_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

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

}  // namespace

void BookLock::RemoveLeftoverTemporaryFiles(const std::filesystem::path& dir) const {
  if (!held()) return;
  const auto remove_in = [](const std::filesystem::path& folder, std::initializer_list<std::string_view> suffixes) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      for (const std::string_view suffix : suffixes)
        if (IsReplaceTemporaryName(name, suffix) && it->is_regular_file(error)) {
          std::filesystem::remove(it->path(), error);
          break;
        }
    }
  };
  remove_in(dir, {kStoreFileName, kBackupFileName, kJournalFileName, "lvl.txt"});
  remove_in(dir / kSaveDirectoryName, {".tim", ".pel"});
}

BookLock BookLock::Take(const std::filesystem::path& dir, Refusal& refusal) {
  FileDescriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    refusal.why_not = std::strerror(errno);
    return BookLock(FileDescriptor());
  }
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      struct stat info {};
      if (::fstat(fd.get(), &info) == 0) refusal.holder = FlockHolder(info);
    } else {
      refusal.why_not = std::strerror(errno);
    }
    return BookLock(FileDescriptor());
  }
  return BookLock(std::move(fd));
}

}  // namespace varnatek
