// The process's signal pipe: a caught signal is in the pipe for the waits
// to see, in order, and taken out once; while the process is to end at
// once, a caught signal ends it with the status given. Each case runs in a
// child of its own, so that no handler is left in the test process.
#include "terminal/signal_pipe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace varnatek {
namespace {

// The child's exit status after body, which returns it; -1 where a signal
// killed it.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SignalPipe, CaughtSignalsAreInThePipeInOrderAndTakenOnce) {
  EXPECT_EQ(InChild([] {
              SignalPipe* pipe = SignalPipe::Get();
              if (pipe == nullptr || pipe != SignalPipe::Get()) return 1;
              pipe->Catch({SIGUSR1, SIGUSR2}, true);
              if (pipe->Pending()) return 2;
              ::raise(SIGUSR2);
              ::raise(SIGUSR1);
              if (!pipe->Wait(1000)) return 3;
              if (pipe->Take() != SIGUSR2 || pipe->Take() != SIGUSR1) return 4;
              if (pipe->Pending() || pipe->Take()) return 5;
              return 0;
            }),
            0);
}

TEST(SignalPipe, WhileSetACaughtSignalEndsTheProcessWithTheStatusGiven) {
  EXPECT_EQ(InChild([] {
              SignalPipe* pipe = SignalPipe::Get();
              pipe->Catch(SIGTERM, true);
              pipe->EndAtOnce(7);
              ::raise(SIGTERM);
              return 1;  // not reached
            }),
            7);
  EXPECT_EQ(InChild([] {
              SignalPipe* pipe = SignalPipe::Get();
              pipe->Catch(SIGTERM, true);
              pipe->EndAtOnce(7);
              pipe->EndAtOnce(std::nullopt);
              ::raise(SIGTERM);
              return pipe->Take() == SIGTERM ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace varnatek
