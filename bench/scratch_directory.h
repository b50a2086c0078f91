// A directory of its own in the temporary directory, with book/ below it,
// removed with everything in it when the measurement ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace varnatek::bench {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    std::filesystem::create_directory(book_dir());
  }
  ~ScratchDirectory() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path book_dir() const { return root_ / "book"; }

 private:
  std::filesystem::path root_;
};

}  // namespace varnatek::bench
