// The pty session: forkpty, a poll loop that stamps every read, and the reap.
#include "pty_session.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace varnatek::bench {
namespace {

constexpr unsigned short kColumns = 80;
constexpr unsigned short kRows = 50;

// Rounds the time left up, since the cast drops the fraction: 24.6 ms left gives 25, and 0.4 ms
// gives 1 rather than a zero timeout that would make poll spin until the deadline.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                       const std::string& term) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  winsize size{};
  size.ws_col = kColumns;
  size.ws_row = kRows;
  // Stamped before the fork, so a start-up time counted from here includes the fork and the exec.
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The child leaves through _exit, which skips the exit handlers and the stdio buffers it
    // copied from the parent; 126 marks a failed chdir, 127 a failed exec.
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    // LC_ALL would override the LANG set above.
    unsetenv("LC_ALL");
    unsetenv("TMUX");
    execv(args[0], args.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  // Once reaped, the process id may belong to another process, so it must not be signalled again.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot write to the pty");
    // A pty may take only part of the bytes; the loop sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

Output PtySession::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds first_byte_limit) {
  Output out;
  Clock::time_point deadline = Clock::now() + first_byte_limit;
  char buffer[65536];
  for (;;) {
    pollfd fd{master_, POLLIN, 0};
    const int ready = poll(&fd, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      if (Clock::now() >= deadline) return out;
      continue;
    }
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;  // the program ended (EIO on a pty)
    out.last_byte = Clock::now();
    out.bytes.append(buffer, static_cast<std::size_t>(n));
    // Each read moves the deadline: with a quiet of 100 ms and reads at 3 and 40 ms, the call
    // returns near 140 ms, while last_byte stays at 40.
    deadline = out.last_byte + quiet;
  }
}

PtySession::Exit PtySession::Finish(std::string_view quit_keys) {
  Exit exit;
  Write(quit_keys);
  // Read to the end so that the program never waits on a full pty.
  while (!ReadUntilQuiet(std::chrono::milliseconds(200), std::chrono::seconds(5)).bytes.empty()) {
  }
  // A program that does not end on its keys is stopped: its figures then
  // show an exit status of 128 + 9.
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = wait4(pid_, &status, WNOHANG, &exit.usage)) == 0 && Clock::now() < give_up) usleep(1000);
  if (reaped == 0) {
    kill(pid_, SIGKILL);
    reaped = wait4(pid_, &status, 0, &exit.usage);
  }
  // If wait4 fails, status stays -1 and reaped_ false, leaving the destructor to try again.
  if (reaped == pid_) {
    reaped_ = true;
    exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return exit;
}

}  // namespace varnatek::bench
