// The history subcommand on a long history, beside grep on the same file:
// both run as processes, one after the other, their output going to a file,
// and the medians are compared.
//
//   bench_history make N DIR              writes a book into DIR and its
//                                         varnatek.log with N entries
//   bench_history run [--player NAME] [--format text|csv|json] DIR
//                                         the history subcommand's runner
//   bench_history measure VARNATEK DIR NAME [RUNS]
//                                         prints the row of the bench table:
//                                         VARNATEK history --player NAME DIR
//                                         beside grep
//   bench_history peak LABEL LIMIT_KB COMMAND...
//                                         prints the row of COMMAND's peak
//                                         resident memory against a limit
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/history_command.h"
#include "support/run_on_book.h"
#include "book/history.h"
#include "book/store_file.h"
#include "support/book_shortcuts.h"

extern char** environ;

namespace varnatek {
namespace {

constexpr double kTarget = 3.0;

// A season of a hundred players: every entry a better time on some level,
// now and then a rename, a typed time or an emptied player, over a year of
// evenings.
int Make(long count, const std::filesystem::path& dir) {
  const char* names[] = {"Ayla", "Borek", "Cosmin", "Dagny", "Eero", "Fenna", "G\x94ran", "H\x82l\x8Ane"};
  std::vector<HistoryEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::int64_t when = 1767225600;  // 2026-01-01
  for (long i = 0; i < count; ++i) {
    HistoryEntry e;
    when += 1 + (i * 7919) % 311;
    e.when = when;
    e.utc_offset = 3600;
    const long player = (i * 37) % 100;
    e.name = player < 8 ? names[player] : "Player " + std::to_string(player + 1);
    if (i % 997 == 0) {
      e.cause = ChangeCause::kRenamed;
      e.old_name = "Player " + std::to_string(player + 1);
    } else {
      e.cause = i % 50 == 0    ? ChangeCause::kTyped
                : i % 301 == 0 ? ChangeCause::kEmptied
                               : ChangeCause::kImport;
      e.level = static_cast<int>((i * 13) % kLevelCount);
      e.old_time = static_cast<std::uint32_t>(4000 + (i * 7) % 9000 + 50);
      e.new_time = e.cause == ChangeCause::kEmptied ? 0 : e.old_time - 37;
    }
    entries.push_back(std::move(e));
  }
  std::filesystem::remove(dir / kHistoryFileName);
  // The history subcommand reads only a directory that holds a book.
  if (auto error = WriteStoreFile(MakeDefaultBook(), dir).book_error) {
    std::fprintf(stderr, "cannot write %s: %s\n", error->file.c_str(), error->reason.c_str());
    return 1;
  }
  if (auto error = AppendHistory(dir, entries)) {
    std::fprintf(stderr, "cannot write %s: %s\n", error->file.c_str(), error->reason.c_str());
    return 1;
  }
  return 0;
}

int RunCommand(int argc, char** argv) {
  HistoryCommand command;
  std::string dir = ".";
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--player" && i + 1 < argc) {
      command.player = argv[++i];
    } else if (arg == "--format" && i + 1 < argc) {
      const std::string format = argv[++i];
      command.format = format == "csv"    ? HistoryCommand::Format::kCsv
                       : format == "json" ? HistoryCommand::Format::kJson
                                          : HistoryCommand::Format::kText;
    } else {
      dir = arg;
    }
  }
  command.book_dir = dir;
  return testing::RunOnBook(command, Streams{stdout, stderr}, RunHistory);
}

// One run of args with its output into out, to its end; exits where it
// cannot be run or fails. usage gets what the kernel counted of it.
void Run(const std::vector<std::string>& args, const std::filesystem::path& out, rusage& usage) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    std::exit(1);
  }
}

// The wall time of one run of args with its output into out.
double Seconds(const std::vector<std::string>& args, const std::filesystem::path& out) {
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  Run(args, out, usage);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory of one run of args, in KB.
long PeakKilobytes(const std::vector<std::string>& args, const std::filesystem::path& out) {
  rusage usage{};
  Run(args, out, usage);
  return usage.ru_maxrss;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::size_t Lines(const std::filesystem::path& file) {
  FILE* in = std::fopen(file.c_str(), "r");
  std::size_t lines = 0;
  for (int c; (c = std::fgetc(in)) != EOF;) lines += c == '\n';
  std::fclose(in);
  return lines;
}

int Peak(const std::string& label, long limit, const std::vector<std::string>& args) {
  const long peak = PeakKilobytes(args, "/dev/null");
  std::fprintf(stderr, "%s: %ld KB\n", label.c_str(), peak);
  std::printf("%s\t%ld\t-\tthe limit\t-\t< %ld\t%s\n", label.c_str(), peak, limit,
              peak < limit ? "held" : "MISSED");
  return 0;
}

int Measure(const std::string& runner, const std::filesystem::path& dir, const std::string& name, int runs) {
  const std::filesystem::path log = dir / kHistoryFileName;
  const std::filesystem::path out = dir / "bench-history.out";
  // grep in the C locale, its fastest; its output to a file, since to
  // /dev/null it stops at the first match.
  ::setenv("LC_ALL", "C", 1);
  const std::vector<std::string> ours = {runner, "history", "--player", name, dir.string()};
  const std::vector<std::string> grep = {"grep", "-F", "--", name, log.string()};
  std::vector<double> ours_times, grep_times;
  Seconds(ours, out);
  Seconds(grep, out);
  for (int i = 0; i < runs; ++i) {
    ours_times.push_back(Seconds(ours, out));
    grep_times.push_back(Seconds(grep, out));
  }
  const std::size_t grep_lines = Lines(out);
  Seconds(ours, out);
  const std::size_t our_lines = Lines(out) - 1;  // less the heading
  std::filesystem::remove(out);
  const double a = Median(ours_times) * 1000, b = Median(grep_times) * 1000;
  std::fprintf(stderr, "history --player %s: %.2f ms, %zu entries; grep: %.2f ms, %zu lines; %d runs each\n",
               name.c_str(), a, our_lines, b, grep_lines, runs);
  const double ratio = a / b;
  const double megabytes = static_cast<double>(std::filesystem::file_size(log)) / 1e6;
  std::printf(
      "varnatek history --player, %zu entries, %.0f MB (ms)\t%.2f\t%.2f\tgrep -F for the name on the "
      "file\t%.2f\t<= "
      "%.1f\t%s\n",
      Lines(log) - 1, megabytes, a, b, ratio, kTarget, ratio <= kTarget ? "held" : "MISSED");
  return our_lines == grep_lines ? 0 : 1;
}

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 4) return varnatek::Make(std::atol(argv[2]), argv[3]);
  if (what == "run") return varnatek::RunCommand(argc - 2, argv + 2);
  if (what == "peak" && argc > 4)
    return varnatek::Peak(argv[2], std::atol(argv[3]), std::vector<std::string>(argv + 4, argv + argc));
  if (what == "measure" && (argc == 5 || argc == 6))
    return varnatek::Measure(argv[2], argv[3], argv[4], argc == 6 ? std::atoi(argv[5]) : 31);
  std::fprintf(stderr,
               "usage: %s make N DIR | run [--player NAME] [--format F] DIR | measure RUNNER DIR NAME [RUNS] "
               "| peak LABEL "
               "LIMIT_KB COMMAND...\n",
               argv[0]);
  return 2;
}
