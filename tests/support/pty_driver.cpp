// The pty driver: forkpty, one poll loop that keeps and stamps every read,
// and the reap.
#include "support/pty_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace varnatek::testing {
namespace {

using Clock = PtyDriver::Clock;

// Polls fd until it is ready; false when the deadline passed first. The
// timeout is rounded up, so that no poll returns just short of the deadline
// only to be called again with nothing left.
bool Poll(pollfd& fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    const int ready = ::poll(&fd, 1, static_cast<int>(ms));
    if (ready > 0) return true;
    // A signal only interrupts the wait, so the loop works out the time left and polls again;
    // other errors end it like a timeout.
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

PtyDriver::PtyDriver(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                     const std::string& term, unsigned short columns, unsigned short rows) {
  // With no program to run, pid_ stays -1 and started() is false.
  if (argv.empty()) return;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  winsize size{};
  size.ws_col = columns;
  size.ws_row = rows;
  start_time_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  // The parent leaves here with the child's pid, or -1 when the fork failed; only the child, which
  // sees 0, goes on.
  if (pid_ != 0) return;
  // _exit skips the exit handlers and stdio buffers copied from the parent. Through Finish, 126
  // tells a failed chdir from a failed exec, 127.
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  ::setenv("TERM", term.c_str(), 1);
  ::setenv("LANG", "C.UTF-8", 1);
  // Anything that could override the locale or the size the pty gives.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LINES", "COLUMNS", "TMUX"}) ::unsetenv(name);
  ::execv(args[0], args.data());
  ::_exit(127);
}

PtyDriver::~PtyDriver() {
  // Once Finish has reaped the child, its pid may belong to another process, so it must not be
  // signalled again.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

bool PtyDriver::ReadSome() {
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(master_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    last_byte_ = Clock::now();
    output_.append(block, static_cast<std::size_t>(n));
    return true;
  }
}

bool PtyDriver::Write(std::string_view keys, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!keys.empty()) {
    // Waiting for both directions matters: a program blocked on writing its output would not get
    // round to reading its keys.
    pollfd fd{master_, POLLIN | POLLOUT, 0};
    if (!Poll(fd, deadline)) return false;
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadSome()) return false;
    if ((fd.revents & POLLOUT) == 0) continue;
    const ssize_t n = ::write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: if 4 of 10 bytes went, the other 6 wait for the next round.
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool PtyDriver::ReadUntil(std::string_view text, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // The search covers the output from the very start, so text that came before the call matches at
  // once. taken_ stays put, and ReadUntilQuiet still hands these bytes out.
  while (output_.find(text) == std::string::npos) {
    pollfd fd{master_, POLLIN, 0};
    if (!Poll(fd, deadline) || !ReadSome()) return false;
  }
  return true;
}

std::string PtyDriver::ReadUntilQuiet(std::chrono::milliseconds quiet,
                                      std::chrono::milliseconds first_byte_limit) {
  // Bytes read while keys were written have come already.
  Clock::time_point deadline = output_.size() > taken_ ? last_byte_ + quiet : Clock::now() + first_byte_limit;
  for (;;) {
    pollfd fd{master_, POLLIN, 0};
    if (!Poll(fd, deadline) || !ReadSome()) break;
    deadline = last_byte_ + quiet;
  }
  std::string came = output_.substr(taken_);
  taken_ = output_.size();
  return came;
}

int PtyDriver::UnreadInput() const {
  // What the program has still to read waits on its side of the pty.
  const char* name = ::ptsname(master_);
  if (name == nullptr) return -1;
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return -1;
  int unread = -1;
  if (::ioctl(slave, FIONREAD, &unread) != 0) unread = -1;
  ::close(slave);
  return unread;
}

bool PtyDriver::ReadUntilTaken(std::size_t bytes, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    if (output_.size() - taken_ >= bytes && UnreadInput() == 0) return true;
    // Short polls: the program reading a key writes nothing the poll sees.
    pollfd fd{master_, POLLIN, 0};
    if (Clock::now() >= deadline) return false;
    if (Poll(fd, std::min(deadline, Clock::now() + std::chrono::milliseconds(5))) && !ReadSome())
      return false;
  }
}

bool PtyDriver::Resize(unsigned short columns, unsigned short rows) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = rows;
  return ::ioctl(master_, TIOCSWINSZ, &size) == 0;
}

void PtyDriver::Signal(int signal_number) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, signal_number);
}

int PtyDriver::Finish(std::chrono::milliseconds limit) {
  // Reading and reaping share this one deadline. Reading comes first, since a program stuck on a
  // full pty could not end.
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    pollfd fd{master_, POLLIN, 0};
    if (!Poll(fd, deadline) || !ReadSome()) break;
  }
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::wait4(pid_, &status, WNOHANG, &usage_)) == 0 && Clock::now() < deadline) ::usleep(1000);
  // Zero means the child still runs at the deadline. After SIGKILL the wait may block, and the
  // status becomes 128 + 9 = 137.
  if (reaped == 0) {
    ::kill(pid_, SIGKILL);
    reaped = ::wait4(pid_, &status, 0, &usage_);
  }
  if (reaped != pid_) return -1;
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string HexBytes(std::string_view bytes) {
  std::string out;
  char hex[4];
  for (const char c : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

}  // namespace varnatek::testing
