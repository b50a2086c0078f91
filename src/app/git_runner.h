// The one unit that runs git: the program `git` found on PATH, started with
// an argument vector (never through a shell, so no name in it can become a
// command), its output and messages read through pipes, its status and its
// standard error turned into one result.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek {

struct GitResult {
  int status = -1;      // git's exit status; -1 where it could not be run or was killed
  std::string out;      // standard output (unless it went to out_fd)
  std::string err;      // standard error
  std::string why_not;  // where git could not be run at all
  int out_errno = 0;    // where standard output went to out_fd: the errno of a write there that failed
  // Done, and its output delivered.
  bool ok() const { return status == 0 && out_errno == 0; }
  // One line for a message: the failed write of its output, git's first
  // "fatal:" or "error:" line (else its last line) of standard error, or why
  // not.
  std::string Reason() const;
};

struct GitOptions {
  std::string_view input{};  // standard input
  // Standard output written into this descriptor instead of out, by this
  // process, so that a write that fails there (a full disk) is told by its
  // errno; git is then stopped as a reader that has gone stops it.
  int out_fd = -1;
  std::vector<std::string> env{};  // "NAME=value" added to the environment
  int inherit_fd = -1;             // a descriptor git keeps open (the book's lock)
};

// Runs `git -C dir args...` and waits for it.
GitResult RunGit(const std::filesystem::path& dir, const std::vector<std::string>& args,
                 const GitOptions& options = {});

}  // namespace varnatek
