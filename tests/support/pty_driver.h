// The real program on a pseudo-terminal of its own, as a terminal emulator
// runs it: keys written to it, every byte it writes kept and the time of the
// last one stamped. The tests that look at the raw output and the terminal
// measurement both drive the program through this; what a user sees on a
// rendered screen is looked at under tmux instead (tests/e2e/lib.sh).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek::testing {

class PtyDriver {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts argv[0] with argv in dir on a new pty of the given size, with
  // TERM=term in a UTF-8 locale. started() is false when the pty or the fork
  // failed.
  PtyDriver(const std::vector<std::string>& argv, const std::filesystem::path& dir, const std::string& term,
            unsigned short columns, unsigned short rows);
  // A program still running is killed.
  ~PtyDriver();
  PtyDriver(const PtyDriver&) = delete;
  PtyDriver& operator=(const PtyDriver&) = delete;

  bool started() const { return pid_ > 0; }
  // The moment just before the fork.
  Clock::time_point start_time() const { return start_time_; }
  // Every byte the program wrote so far, and the time the last of them came.
  const std::string& output() const { return output_; }
  Clock::time_point last_byte_time() const { return last_byte_; }

  // Writes keys, reading meanwhile, so that neither side waits on a full
  // pty. False when the keys could not all be written within limit.
  bool Write(std::string_view keys, std::chrono::milliseconds limit = std::chrono::seconds(5));

  // Reads until the output holds text; false when the program ended or the
  // limit ran out first.
  bool ReadUntil(std::string_view text, std::chrono::milliseconds limit);

  // Reads until no byte came for quiet after the last one, waiting up to
  // first_byte_limit for the first. Returns what came since the last call
  // (empty when nothing came at all): the output for one key, told apart
  // from the next by the quiet period.
  std::string ReadUntilQuiet(std::chrono::milliseconds quiet,
                             std::chrono::milliseconds first_byte_limit = std::chrono::seconds(5));

  // Reads until the program has read every key written to it and at least
  // bytes more of output than ReadUntilQuiet has handed out have come; false
  // when the program ended or the limit ran out first. The condition for a
  // key's frame where its size is known beforehand.
  bool ReadUntilTaken(std::size_t bytes, std::chrono::milliseconds limit);

  // Gives the pty a new size; the kernel tells the program by SIGWINCH.
  bool Resize(unsigned short columns, unsigned short rows);
  // Sends a signal to the program.
  void Signal(int signal_number);

  // Reads to the end of the output and reaps the program. Its exit status,
  // or 128 + the signal that ended it; a program that had not ended within
  // limit is killed (128 + 9).
  int Finish(std::chrono::milliseconds limit);
  // The resources the program used, once Finish reaped it.
  const rusage& usage() const { return usage_; }

 private:
  // False at the end of the output: the program closed the pty (EIO).
  bool ReadSome();
  // The bytes written to the program that it has not read yet; -1 when the
  // pty cannot tell.
  int UnreadInput() const;

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  Clock::time_point start_time_;
  Clock::time_point last_byte_;
  std::string output_;
  std::size_t taken_ = 0;  // how much of output_ ReadUntilQuiet has handed out
  rusage usage_{};
};

// Bytes as " 1B 5B 48": raw output in a test's report.
std::string HexBytes(std::string_view bytes);

}  // namespace varnatek::testing
