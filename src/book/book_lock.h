// One program per book: a lock on the book directory, and on the file the
// store file's name leads to, that the kernel drops when its holder ends,
// however it ends, so that no stale lock and no lock file is ever left
// behind. The second lock keeps out a program on another book directory
// whose store file is a symbolic link to the same file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_io.h"
#include "files/result.h"

namespace varnatek {

class BookLock {
 public:
  // Takes the lock on dir and on the store file it names (where one exists),
  // or is refused. When another program holds either, holder is its process
  // id where the system tells it (0 where not); when the directory cannot be
  // locked at all, why_not says why.
  struct Refusal {
    pid_t holder = 0;
    std::string why_not;  // empty when another program holds the lock
  };
  static Result<BookLock, Refusal> Take(const std::filesystem::path& dir);

  // False only for a lock moved from.
  bool held() const { return dir_fd_.valid(); }
  // The locked descriptor, for a child process that must hold the book too.
  int fd() const { return dir_fd_.get(); }

  // The lock's own open of the store file, where one existed at the take and
  // could be locked (LoadStoreFile reads the book through it); none
  // otherwise.
  const FileDescriptor& store_file() const { return store_fd_; }

  // Removes what a program killed during a write left: in dir the temporary
  // files of the store file, its backup, the journal, the history's pending
  // file and of the files whose names end with one of other_endings (the
  // files the floors above write there, such as the level lists), in save/
  // those of the player and pel files, and beside the file a symbolic store
  // file leads to those of that file alone. Only names of the program's own
  // temporary form (TemporaryFileName) are removed, and only by the holder
  // of the lock, as another program's may be in use.
  void RemoveLeftoverTemporaryFiles(const std::filesystem::path& dir,
                                    std::span<const std::string_view> other_endings = {}) const;

 private:
  BookLock(FileDescriptor dir_fd, FileDescriptor store_fd, std::filesystem::path store_target)
      : dir_fd_(std::move(dir_fd)), store_fd_(std::move(store_fd)), store_target_(std::move(store_target)) {}
  FileDescriptor dir_fd_;
  FileDescriptor store_fd_;             // the store file's own lock, when it existed at the take
  std::filesystem::path store_target_;  // where the store file is really written
};

}  // namespace varnatek
