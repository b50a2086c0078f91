// The process's one self-pipe for signals: a caught signal writes its number
// into a pipe, so that a wait that polls the pipe's read end beside its own
// descriptors (the terminal's keys, the statistics file's notifications)
// sees it, and none is lost between a check and the wait. The full-screen
// program's key wait and the watch of `import --watch` both wait on it.
#pragma once

#include <initializer_list>
#include <optional>

namespace varnatek {

class SignalPipe {
 public:
  // The pipe, made at the first call; nullptr with errno set where it cannot
  // be made. It lives as long as the process, so that a handler never
  // writes into a closed descriptor.
  static SignalPipe* Get();

  // Catches each signal into the pipe. restart: a read or write that the
  // signal interrupts goes on (SA_RESTART); without it, it fails with EINTR.
  // The signals caught are also unblocked.
  void Catch(std::initializer_list<int> signals, bool restart);
  void Catch(int signal, bool restart);

  // The end the waits poll: readable while a signal is in the pipe.
  int fd() const;

  // Waits up to ms (-1: without end) for a signal; true when one is in the
  // pipe, now or from before. Takes nothing out of it.
  bool Wait(int ms) const;
  bool Pending() const { return Wait(0); }

  // The next signal in the pipe, taken out of it; nullopt when none is.
  std::optional<int> Take();

  // While set, a caught signal ends the process on the spot with _exit and
  // the status given, instead of going into the pipe: for a program with
  // nothing half written that a kill would leave. nullopt puts it back.
  void EndAtOnce(std::optional<int> status);

 private:
  SignalPipe() = default;
  int fds_[2] = {-1, -1};
};

}  // namespace varnatek
