// Runs the real program on a pseudo-terminal of its own, as a terminal
// emulator runs it: keys written to it, and every byte it writes kept.
#pragma once

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace varnatek::testing {

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts binary in dir on a new pty of the given size, with TERM=term in a
  // UTF-8 locale. started() is false when the pty or the fork failed.
  PtyProgram(const std::filesystem::path& binary, const std::filesystem::path& dir, const char* term,
             unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ != 0) return;
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", term, 1);
    ::setenv("LANG", "C.UTF-8", 1);
    // Anything that could override the locale or the size the pty gives.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LINES", "COLUMNS", "TMUX"}) ::unsetenv(name);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }

  // A program still running is killed.
  ~PtyProgram() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& output() const { return output_; }

  // Writes keys, reading meanwhile, so that neither side waits on a full
  // pty. False when the keys could not all be written within limit.
  bool Write(std::string_view keys, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!keys.empty()) {
      pollfd fd{master_, POLLIN | POLLOUT, 0};
      if (!Poll(fd, deadline)) return false;
      if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadSome()) return false;
      if ((fd.revents & POLLOUT) == 0) continue;
      const ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Reads until the output holds text; false when the program ended or the
  // limit ran out first.
  bool ReadUntil(std::string_view text, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      pollfd fd{master_, POLLIN, 0};
      if (!Poll(fd, deadline) || !ReadSome()) return false;
    }
    return true;
  }

  // Reads to the end of the output and reaps the program: its exit status,
  // 128 + the signal that ended it, or -1 when it had not ended within limit
  // (it is then killed).
  int Finish(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (!Poll(fd, deadline) || !ReadSome()) break;
    }
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) ::usleep(2000);
    if (reaped != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  // False when the deadline passed with nothing to do.
  static bool Poll(pollfd& fd, Clock::time_point deadline) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      const int ready = ::poll(&fd, 1, static_cast<int>(left));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  // False at the end of the output: the program closed the pty (EIO).
  bool ReadSome() {
    char block[65536];
    for (;;) {
      const ssize_t n = ::read(master_, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      output_.append(block, static_cast<std::size_t>(n));
      return true;
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace varnatek::testing
