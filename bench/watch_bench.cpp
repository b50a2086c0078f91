// The watch's delay: from the last write of a run's statistics file to the
// book saved by a running varnatek import --watch, beside a plain varnatek
// import of the same change, both the real binary. Prints the row of the
// bench table: the watch must stay within its settle time plus 1.5x the
// plain import.
//
//   bench_watch VARNATEK GAME_DIR [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace varnatek {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kSettleMs = 300;  // the watch's still time
constexpr double kTarget = 1.0;    // of the settle time plus 1.5x the import

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string ReadText(const std::filesystem::path& file) {
  std::string text;
  if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    std::fclose(in);
  }
  return text;
}

// The sample's statistics with the kth run's time for Ayla on level 1, better
// with every run; written whole and renamed over the file, as a game may.
void WriteRun(const std::string& sample, const std::filesystem::path& file, int k) {
  std::string text = sample;
  const std::string old_line = "00:59:56    Ayla";
  char fresh[32];
  std::snprintf(fresh, sizeof fresh, "00:58:%02d    Ayla", 90 - k);
  if (const std::size_t at = text.find(old_line); at != std::string::npos)
    text.replace(at, old_line.size(), fresh);
  const std::filesystem::path temporary = file.string() + ".new";
  if (std::FILE* out = std::fopen(temporary.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  std::filesystem::rename(temporary, file);
}

pid_t Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ino_t Inode(const std::filesystem::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Waits until the store file has been replaced (its inode changed); false
// after 10 s.
bool WaitForReplace(const std::filesystem::path& store, ino_t old_inode) {
  const Clock::time_point limit = Clock::now() + 10s;
  while (Inode(store) == old_inode)
    if (Clock::now() > limit)
      return false;
    else
      std::this_thread::sleep_for(100us);
  return true;
}

int Run(const std::string& varnatek, const std::filesystem::path& game, int runs) {
  testing::TempDir scratch;
  const std::string sample = ReadText(game / "stats.txt");
  if (sample.empty()) {
    std::fprintf(stderr, "bench_watch: cannot read %s\n", (game / "stats.txt").c_str());
    return 2;
  }
  const auto copy_of = [&](const char* name) {
    const std::filesystem::path dir = scratch.path() / name;
    std::filesystem::copy(game, dir, std::filesystem::copy_options::recursive);
    return dir;
  };

  // The plain import of each run, the whole process.
  const std::filesystem::path plain = copy_of("plain");
  if (Wait(Spawn({varnatek, "import", (plain / "book").string()})) != 0) return 1;
  std::vector<double> imports;
  for (int k = 1; k <= runs; ++k) {
    WriteRun(sample, plain / "stats.txt", k);
    const Clock::time_point start = Clock::now();
    if (Wait(Spawn({varnatek, "import", (plain / "book").string()})) != 0) return 1;
    imports.push_back(Ms(Clock::now() - start));
  }

  // The same runs landing under a watch: from the rename to the store file
  // replaced.
  const std::filesystem::path watched = copy_of("watched");
  const std::filesystem::path store = watched / "book" / "varnatek.dat";
  const ino_t first = Inode(store);
  const pid_t watch = Spawn({varnatek, "import", "--watch", (watched / "book").string()});
  if (watch < 0 || !WaitForReplace(store, first)) return 1;
  std::vector<double> delays;
  for (int k = 1; k <= runs; ++k) {
    std::this_thread::sleep_for(500ms);  // the last import done with, the watch idle
    const ino_t before = Inode(store);
    WriteRun(sample, watched / "stats.txt", k);
    const Clock::time_point written = Clock::now();
    if (!WaitForReplace(store, before)) {
      kill(watch, SIGTERM);
      Wait(watch);
      return 1;
    }
    delays.push_back(Ms(Clock::now() - written));
  }
  kill(watch, SIGTERM);
  if (Wait(watch) != 0) return 1;

  const double import = Median(imports);
  const double delay = Median(delays);
  const double limit = kSettleMs + 1.5 * import;
  std::fprintf(stderr, "watch: %.2f ms (median of %d), plain import %.2f ms, limit %.2f ms\n", delay, runs,
               import, limit);
  std::printf(
      "varnatek import --watch, last write to the saved book (ms)\t%.1f\t%.1f\t"
      "the settle time (300 ms) plus 1.5x a plain varnatek import of the same file (%.1f ms)\t%.2f\t<= "
      "%.1f\t%s\n",
      delay, limit, import, delay / limit, kTarget, delay / limit <= kTarget ? "held" : "MISSED");
  return 0;
}

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_watch VARNATEK GAME_DIR [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
  return varnatek::Run(argv[1], argv[2], runs);
}
