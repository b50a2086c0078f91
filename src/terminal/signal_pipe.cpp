// The self-pipe: the handler is the only code that runs in a signal, and it
// only writes one byte or ends the process.
#include "terminal/signal_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace varnatek {
namespace {

// What the handler reaches: the pipe's write end, and the status to end
// with at once (-1: none, the signal goes into the pipe).
int write_fd = -1;
volatile std::sig_atomic_t end_status = -1;

extern "C" void OnCaughtSignal(int signal_number) {
  if (end_status >= 0) ::_exit(end_status);
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t written = ::write(write_fd, &byte, 1);
  errno = saved;
}

}  // namespace

SignalPipe* SignalPipe::Get() {
  static SignalPipe* pipe = nullptr;
  if (pipe != nullptr) return pipe;
  auto* made = new SignalPipe();
  if (::pipe2(made->fds_, O_NONBLOCK | O_CLOEXEC) != 0) {
    const int saved = errno;
    delete made;
    errno = saved;
    return nullptr;
  }
  write_fd = made->fds_[1];
  pipe = made;
  return pipe;
}

void SignalPipe::Catch(int signal_number, bool restart) {
  struct sigaction action {};
  action.sa_handler = OnCaughtSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  ::sigaction(signal_number, &action, nullptr);
  sigset_t caught;
  sigemptyset(&caught);
  sigaddset(&caught, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

void SignalPipe::Catch(std::initializer_list<int> signals, bool restart) {
  for (const int signal_number : signals) Catch(signal_number, restart);
}

int SignalPipe::fd() const { return fds_[0]; }

bool SignalPipe::Wait(int ms) const {
  pollfd in{fds_[0], POLLIN, 0};
  while (true) {
    const int ready = ::poll(&in, 1, ms);
    if (ready >= 0 || errno != EINTR) return ready > 0;
  }
}

std::optional<int> SignalPipe::Take() {
  unsigned char byte = 0;
  while (true) {
    const ssize_t got = ::read(fds_[0], &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

void SignalPipe::EndAtOnce(std::optional<int> status) { end_status = status ? *status : -1; }

}  // namespace varnatek
