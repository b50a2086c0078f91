// A program run on a pseudo-terminal of 80x50, as a terminal emulator runs
// it: keys written to it, its output read and timed byte by byte.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek::bench {

using Clock = std::chrono::steady_clock;

// What the program wrote for one key (or at start), told apart from the next
// by a quiet period: no byte for that long after the last one.
struct Output {
  std::string bytes;
  Clock::time_point last_byte;  // the time the last byte was read
};

class PtySession {
 public:
  // Starts argv[0] with argv in dir on a new pty of 80x50 with TERM=term.
  PtySession(const std::vector<std::string>& argv, const std::filesystem::path& dir, const std::string& term);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  Clock::time_point started() const { return started_; }

  void Write(std::string_view bytes);

  // Reads until no byte came for quiet after the last one; waits up to
  // first_byte_limit for the first. Empty bytes when nothing came at all.
  Output ReadUntilQuiet(std::chrono::milliseconds quiet,
                        std::chrono::milliseconds first_byte_limit = std::chrono::seconds(5));

  // Writes the keys that end the program, reads its output to the end and
  // reaps it. The exit status and the resources it used.
  struct Exit {
    int status = -1;
    rusage usage{};
  };
  Exit Finish(std::string_view quit_keys);

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
  bool reaped_ = false;
};

}  // namespace varnatek::bench
