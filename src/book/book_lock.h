// One program per book: a lock on the book directory that the kernel drops
// when its holder ends, however it ends, so that no stale lock and no lock
// file is ever left behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/file_io.h"

namespace varnatek {

class BookLock {
 public:
  // Takes the lock on dir. When another program holds it, holder is its
  // process id where the system tells it (0 where not); when the directory
  // cannot be locked at all, why_not says why.
  struct Refusal {
    pid_t holder = 0;
    std::string why_not;  // empty when another program holds the lock
  };
  static BookLock Take(const std::filesystem::path& dir, Refusal& refusal);

  bool held() const { return fd_.valid(); }

  // Removes what a program killed during a write left in dir: the temporary
  // files of ReplaceFile for the store file, its backup, the journal and the
  // level lists, and for the player and pel files in save/. Only the holder
  // of the lock may, as another program's may be in use.
  void RemoveLeftoverTemporaryFiles(const std::filesystem::path& dir) const;

 private:
  explicit BookLock(FileDescriptor fd) : fd_(std::move(fd)) {}
  FileDescriptor fd_;
};

}  // namespace varnatek
