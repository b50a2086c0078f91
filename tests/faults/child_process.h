// Runs a piece of a test in a forked child, for what must not touch the test
// process itself: a file-size limit, a dropped root, a private mount. The
// child reports back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace varnatek::testing {

// Runs body in a child and returns what it returned: empty when everything
// held, otherwise what went wrong. A child that dies or throws is reported
// as such.
inline std::string InChild(const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("the child threw: ") + e.what();
    } catch (...) {
      report = "the child threw";
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t n = ::write(pipe_ends[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string report;
  char block[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], block, sizeof block)) > 0;) report.append(block, n);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) report += "the child ended with status " + std::to_string(status);
  return report;
}

}  // namespace varnatek::testing
