// A sync with nothing to do beside the git fetch and git push it runs, on a
// bare remote on the same disk: both the real programs, their runs
// interleaved, the medians compared. Prints the row of the bench table.
//
//   bench_sync VARNATEK [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "book/store_file.h"
#include "busy_book.h"
#include "support/temp_dir.h"

extern char** environ;

namespace varnatek {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTarget = 1.5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs argv with its output thrown away; its exit status.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double TimedMs(const std::vector<std::vector<std::string>>& commands) {
  const auto start = Clock::now();
  for (const auto& command : commands)
    if (Run(command) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Measure(const std::string& varnatek, int runs) {
  testing::TempDir scratch;
  const std::filesystem::path remote = scratch.path() / "remote.git";
  const std::filesystem::path book = scratch.path() / "book";
  std::filesystem::create_directories(book / "save");
  {
    const std::vector<std::uint8_t> bytes = EncodeStoreFile(bench::MakeBusyBook());
    std::FILE* out = std::fopen((book / kStoreFileName).c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
    std::fclose(out);
  }
  if (Run({"git", "init", "-q", "--bare", remote}) != 0 ||
      Run({varnatek, "sync", "--init", remote, book}) != 0 || Run({varnatek, "sync", book}) != 0) {
    std::fprintf(stderr, "bench_sync: cannot share a book through git\n");
    return 1;
  }
  const std::string dir = book;
  const std::vector<std::vector<std::string>> sync = {{varnatek, "sync", dir}};
  const std::vector<std::vector<std::string>> peer = {{"git", "-C", dir, "fetch", "-q", "origin"},
                                                      {"git", "-C", dir, "push", "-q", "origin", "HEAD"}};
  std::vector<double> syncs, peers;
  for (int i = 0; i < runs; ++i) {
    const double a = TimedMs(i % 2 ? sync : peer);
    const double b = TimedMs(i % 2 ? peer : sync);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "bench_sync: a sync or a git command failed\n");
      return 1;
    }
    (i % 2 ? syncs : peers).push_back(a);
    (i % 2 ? peers : syncs).push_back(b);
  }
  const double ours = Median(syncs);
  const double theirs = Median(peers);
  std::fprintf(stderr, "sync with nothing to do: %.2f ms, git fetch + git push: %.2f ms (medians of %d)\n",
               ours, theirs, runs);
  std::printf(
      "varnatek sync with nothing to do, same-disk bare remote (ms)\t%.1f\t%.1f\t"
      "git fetch and git push of the same clone\t%.2f\t<= %.1f\t%s\n",
      ours, theirs, ours / theirs, kTarget, ours / theirs <= kTarget ? "held" : "MISSED");
  return 0;
}

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_sync VARNATEK [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
  return varnatek::Measure(argv[1], runs);
}
