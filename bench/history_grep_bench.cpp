// varnatek history beside grep -F on a long generated history (60 MB, as a
// season of many game nights grows it): every filter and every form, each
// run as a process with its output into a file, in turn with grep -F for
// about the same lines, in one run. The counters give grep's time, the ratio
// (the aim: 1.5 or less) and the peak resident memory of the history
// command, which must stay bounded whatever the history's size.
//
//   bench_history_grep [--entries N] [--binary PATH] [benchmark options]
//
// --binary runs another build's program (an earlier one, to compare).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/history.h"
#include "busy_book.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;

long g_entries = 950000;
std::string g_binary = VARNATEK_BINARY;

// The history, made once for every case.
const fs::path& HistoryDir() {
  static const fs::path dir = [] {
    std::string name = (fs::temp_directory_path() / "varnatek-history-bench-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    // Made in a child of its own, so that the entries it holds never count
    // in the memory of the processes this one starts.
    const pid_t maker = ::fork();
    if (maker == 0) {
      const auto error = bench::WriteLongHistory(g_entries, name);
      if (error) std::fprintf(stderr, "%s\n", error->c_str());
      ::_exit(error ? 1 : 0);
    }
    int status = 0;
    if (maker < 0 || ::waitpid(maker, &status, 0) != maker || status != 0) std::abort();
    std::atexit([] { fs::remove_all(HistoryDir()); });
    return fs::path(name);
  }();
  return dir;
}

using bench::RunProcess;

// A filter and form of varnatek history, and the fixed string grep -F looks
// for to find about the same lines.
struct Case {
  const char* label;
  std::vector<std::string> options;
  std::string grep_for;
};

const Case kCases[] = {
    {"text", {}, "\t"},
    {"csv", {"--format", "csv"}, "\t"},
    {"json", {"--format", "json"}, "\t"},
    {"player/text", {"--player", "Dagny"}, "Dagny"},
    {"player/csv", {"--player", "Dagny", "--format", "csv"}, "Dagny"},
    {"player/json", {"--player", "Dagny", "--format", "json"}, "Dagny"},
    {"level/text", {"--level", "4"}, "\t4 INT\t"},
    {"level/csv", {"--level", "4", "--format", "csv"}, "\t4 INT\t"},
    {"level/json", {"--level", "4", "--format", "json"}, "\t4 INT\t"},
    // The generated history of 950,000 entries runs from 2026 into 2030:
    // the same lines.
    {"since/text", {"--since", "2030-01-01"}, "2030-"},
    {"since/csv", {"--since", "2030-01-01", "--format", "csv"}, "2030-"},
    {"since/json", {"--since", "2030-01-01", "--format", "json"}, "2030-"},
};

void BM_HistoryBesideGrep(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  const fs::path& dir = HistoryDir();
  const fs::path out = dir / "bench.out";
  std::vector<std::string> ours = {g_binary, "history"};
  ours.insert(ours.end(), c.options.begin(), c.options.end());
  ours.push_back(dir.string());
  const std::vector<std::string> grep = {"grep", "-F", "--", c.grep_for, (dir / kHistoryFileName).string()};
  ::setenv("LC_ALL", "C", 1);  // grep at its fastest
  RunProcess(ours, out);
  RunProcess(grep, out);
  double our_total = 0, grep_total = 0;
  long peak = 0;
  for (auto _ : state) {
    const bench::ProcessRun mine = RunProcess(ours, out);
    const bench::ProcessRun theirs = RunProcess(grep, out);
    state.SetIterationTime(mine.seconds);
    our_total += mine.seconds;
    grep_total += theirs.seconds;
    peak = std::max(peak, mine.peak_kb);
  }
  state.counters["grep_ms"] = grep_total * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = our_total / grep_total;
  state.counters["peak_kb"] = static_cast<double>(peak);
}
BENCHMARK(BM_HistoryBesideGrep)
    ->DenseRange(0, static_cast<int>(std::size(kCases)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--entries") == 0 && i + 1 < argc) {
      varnatek::g_entries = std::atol(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "--binary") == 0 && i + 1 < argc) {
      varnatek::g_binary = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
