// Starting git with posix_spawnp and reading its two streams together, so
// that neither pipe can fill while the other is waited on.
#include "app/git_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "files/file_io.h"

extern char** environ;

namespace varnatek {
namespace {

// The descriptor git keeps of the book's lock, so that a git left running
// by a killed sync still holds the book until it is done.
constexpr int kInheritedFd = 9;

struct Pipe {
  int read = -1, write = -1;
  bool Open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void CloseRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

}  // namespace

std::string GitResult::Reason() const {
  if (!why_not.empty()) return why_not;
  if (out_errno != 0) return std::strerror(out_errno);
  // git's reason is its first "fatal:" or "error:" line; the lines after it
  // are advice ("Please make sure you have the correct access rights ..."),
  // whose last words say nothing of what failed. Where it wrote no such
  // line, its last line stands.
  std::string_view text;
  std::string_view rest = err;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("fatal: ") || line.starts_with("error: ")) {
      text = line;
      break;
    }
    if (!line.empty()) text = line;
  }
  if (text.empty())
    return status < 0 ? "git was ended by a signal" : "git failed (status " + std::to_string(status) + ")";
  return std::string(text);
}

GitResult RunGit(const std::filesystem::path& dir, const std::vector<std::string>& args,
                 const GitOptions& options) {
  GitResult result;
  std::vector<std::string> argv_text = {"git", "-C", dir.empty() ? "." : dir.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The environment as it is, with the options' names put in their place.
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    bool replaced = false;
    for (const std::string& added : options.env)
      replaced |=
          entry.substr(0, entry.find('=') + 1) == std::string_view(added).substr(0, added.find('=') + 1);
    if (!replaced) env_text.emplace_back(entry);
  }
  env_text.insert(env_text.end(), options.env.begin(), options.env.end());
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) {
    result.why_not = std::string("cannot run git: ") + std::strerror(errno);
    for (Pipe* p : {&in, &out, &err}) p->CloseRead(), p->CloseWrite();
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  if (options.inherit_fd >= 0) posix_spawn_file_actions_adddup2(&actions, options.inherit_fd, kInheritedFd);
  // Git sees the default dispositions, whatever the watch has set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "git", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  in.CloseRead();
  out.CloseWrite();
  err.CloseWrite();
  if (spawned != 0) {
    result.why_not = std::string("cannot run git: ") + std::strerror(spawned);
    for (Pipe* p : {&in, &out, &err}) p->CloseRead(), p->CloseWrite();
    return result;
  }

  std::size_t written = 0;
  if (options.input.empty())
    in.CloseWrite();
  else
    ::fcntl(in.write, F_SETFL, O_NONBLOCK);
  for (;;) {
    pollfd fds[3];
    nfds_t count = 0;
    if (out.read >= 0) fds[count++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[count++] = {err.read, POLLIN, 0};
    if (in.write >= 0) fds[count++] = {in.write, POLLOUT, 0};
    if (count == 0) break;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.write) {
        const ssize_t n = ::write(in.write, options.input.data() + written, options.input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) in.CloseWrite();
        continue;
      }
      char buffer[1 << 16];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      Pipe& pipe = fds[i].fd == out.read ? out : err;
      if (n <= 0) {
        pipe.CloseRead();
        continue;
      }
      if (&pipe == &out && options.out_fd >= 0) {
        if (!WriteAllBytes(options.out_fd, {buffer, static_cast<std::size_t>(n)})) {
          result.out_errno = errno;
          out.CloseRead();
        }
        continue;
      }
      (&pipe == &out ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  in.CloseWrite();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace varnatek
