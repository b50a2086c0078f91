// varnatek publish on a long history beside what copying its site costs: a
// first publish, a republish with nothing new, and a publish after an import
// (varnatek import, of a statistics file with ten better times of Dagny's)
// that added ten entries, each beside cp -r of the whole site (and the first
// beside grep -F over the history too), their wall times and peak resident
// memory, on two processors and on all of them. Every run is a process of
// its own; the medians are compared.
//
//   bench_publish VARNATEK DIR [RUNS]    DIR as bench_history make leaves it
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/history.h"
#include "book/store_file.h"
#include "busy_book.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;

// The targets the issue of the site's cost names.
constexpr double kFirstTarget = 5.0;  // beside grep -F and cp -r
constexpr double kAfterTarget = 3.0;  // beside cp -r
constexpr long kFirstPeakKb = 65536;  // 64 MB
constexpr long kAfterPeakKb = 32768;  // 32 MB

using Measured = bench::ProcessRun;

// One run of args, its output into a file (/dev/null unless named: grep
// stops at its first match where its output is /dev/null) and its errors
// into /dev/null, to its end; grep's 1, nothing matched, is no failure.
Measured Run(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
  return bench::RunProcess(args, output, {.most_status = 1, .quiet = true});
}

// The median time and the highest peak of runs of what prepare readies and
// args then does.
template <typename Prepare>
Measured Median(int runs, Prepare prepare, const std::vector<std::string>& args,
                const std::string& output = "/dev/null") {
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const Measured one = Run(args, output);
    times.push_back(one.seconds);
    peak = std::max(peak, one.peak_kb);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peak};
}

// A row of the book named Dagny, with the rename in the history, where no
// row is (the imports follow the players by name), and without times on the
// levels the imports better, so that every round's import changes ten.
void ReadyDagny(const fs::path& dir) {
  Result<LoadedBook> loaded = LoadStoreFile(dir);
  if (!loaded) {
    std::fprintf(stderr, "cannot read the book in %s\n", dir.c_str());
    std::exit(1);
  }
  Book book = loaded->book;
  int dagny = -1;
  for (int row = 0; row < kPlayerCount; ++row)
    if (NameText(book.PlayerNames[row]) == "Dagny") dagny = row;
  std::vector<HistoryEntry> rename;
  if (dagny < 0) {
    dagny = kRecordRowCount;
    const std::string old_name(NameText(book.PlayerNames[dagny]));
    SetName(book.PlayerNames[dagny], "Dagny");
    rename.push_back({1924000000, 3600, ChangeCause::kRenamed, std::nullopt, "Dagny", old_name, 0, 0});
  }
  for (int level = 0; level < 10; ++level) book.TimeTable[dagny][level] = 0;
  if (WriteStoreFile(dir, EncodeStoreFile(book), loaded->bytes).book_error ||
      (!rename.empty() && !AppendHistoryLines(dir, FormatHistoryLines(rename)))) {
    std::fprintf(stderr, "cannot name Dagny in %s\n", dir.c_str());
    std::exit(1);
  }
}

// Ten more entries at the history's end: an import of ten of Dagny's times,
// each a hundredth better than the round before.
void ImportTen(const std::string& varnatek, const fs::path& dir, int& round) {
  const fs::path stats = dir / "bench-stats.txt";
  {
    std::ofstream out(stats);
    out << "Game statistics\n===============\n\nBest times of every player, level by level.\n"
           "Times are minutes:seconds:hundredths.\nPlayers: 1\nLevels: 10\n\n";
    const int hundredths = 999 - ++round;
    for (int level = 1; level <= 10; ++level)
      out << "Level " << level << "\n    00:0" << hundredths / 100 << ':' << hundredths % 100 / 10
          << hundredths % 10 << "    Dagny\n\n";
  }
  Run({varnatek, "import", "--stats", stats.string(), dir.string()});
}

void Row(const std::string& label, double ours, double floor, const std::string& floor_is, double target) {
  const double ratio = ours / floor;
  std::printf("%s (ms)\t%.1f\t%.1f\t%s\t%.2f\t<= %.1f\t%s\n", label.c_str(), ours * 1000, floor * 1000,
              floor_is.c_str(), ratio, target, ratio <= target ? "held" : "MISSED");
}

void PeakRow(const std::string& label, long peak, long limit) {
  std::printf("Peak RSS, %s (KB)\t%ld\t-\tthe limit\t-\t< %ld\t%s\n", label.c_str(), peak, limit,
              peak < limit ? "held" : "MISSED");
}

// Runs what follows (and the processes it starts) on count of the
// processors in all.
bool UseProcessors(const cpu_set_t& all, unsigned count) {
  cpu_set_t some;
  CPU_ZERO(&some);
  unsigned taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  return taken == count && ::sched_setaffinity(0, sizeof some, &some) == 0;
}

int Measure(const std::string& varnatek, const fs::path& dir, int runs) {
  ::setenv("LC_ALL", "C", 1);
  const fs::path log = dir / kHistoryFileName;
  const fs::path site = dir / "bench-site";
  const fs::path copy = dir / "bench-copy";
  const std::vector<std::string> publish = {varnatek, "publish", site.string(), dir.string()};
  const auto no_site = [&] { fs::remove_all(site); };
  const auto nothing = [] {};
  int round = 0;
  ReadyDagny(dir);
  const auto ten_more = [&] { ImportTen(varnatek, dir, round); };
  cpu_set_t all;
  CPU_ZERO(&all);
  ::sched_getaffinity(0, sizeof all, &all);
  const unsigned processors = static_cast<unsigned>(CPU_COUNT(&all));
  for (unsigned count : {2u, processors}) {
    if (count > processors || !UseProcessors(all, count)) continue;
    const std::string on = " on " + std::to_string(count) + " processors";
    const Measured first = Median(runs, no_site, publish);
    const Measured again = Median(runs, nothing, publish);
    const Measured after = Median(runs, ten_more, publish);
    const Measured cp =
        Median(runs, [&] { fs::remove_all(copy); }, {"cp", "-r", site.string(), copy.string()});
    const Measured grep =
        Median(runs, nothing, {"grep", "-F", "-c", "Dagny", log.string()}, (dir / "bench-grep.txt").string());
    std::fprintf(stderr,
                 "publish%s: first %.0f ms %ld KB, again %.0f ms %ld KB, after ten %.0f ms %ld KB; "
                 "cp -r %.0f ms, grep -F %.0f ms\n",
                 on.c_str(), first.seconds * 1000, first.peak_kb, again.seconds * 1000, again.peak_kb,
                 after.seconds * 1000, after.peak_kb, cp.seconds * 1000, grep.seconds * 1000);
    Row("varnatek publish, 60 MB history, first" + on, first.seconds, grep.seconds + cp.seconds,
        "grep -F over the history, then cp -r of the site", kFirstTarget);
    PeakRow("varnatek publish, 60 MB history, first" + on, first.peak_kb, kFirstPeakKb);
    Row("varnatek publish, 60 MB history, nothing new" + on, again.seconds, cp.seconds, "cp -r of the site",
        kAfterTarget);
    Row("varnatek publish, 60 MB history, ten entries new" + on, after.seconds, cp.seconds,
        "cp -r of the site", kAfterTarget);
    PeakRow("varnatek publish, 60 MB history, ten entries new" + on, after.peak_kb, kAfterPeakKb);
  }
  ::sched_setaffinity(0, sizeof all, &all);
  fs::remove_all(site);
  fs::remove_all(copy);
  fs::remove(dir / "bench-grep.txt");
  fs::remove(dir / "bench-stats.txt");
  return 0;
}

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s VARNATEK DIR [RUNS]\n", argv[0]);
    return 2;
  }
  return varnatek::Measure(argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 3);
}
