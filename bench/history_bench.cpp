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
//   bench_history merge VARNATEK DIR [RUNS]
//                                         prints the rows of the history's
//                                         merge: DIR's varnatek.log as the
//                                         common history, each side 10,000
//                                         entries more, beside sort -m of the
//                                         two whole sides, and its peak memory
//   bench_history peak LABEL LIMIT_KB COMMAND...
//                                         prints the row of COMMAND's peak
//                                         resident memory against a limit
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <optional>
#include <vector>

#include "app/history_command.h"
#include "busy_book.h"
#include "support/run_on_book.h"
#include "book/history.h"


namespace varnatek {
namespace {

constexpr double kTarget = 3.0;

int Make(long count, const std::filesystem::path& dir) {
  const std::optional<std::string> error = bench::WriteLongHistory(count, dir);
  if (error) std::fprintf(stderr, "%s\n", error->c_str());
  return error ? 1 : 0;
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

// The wall time of one run of args with its output into out.
double Seconds(const std::vector<std::string>& args, const std::filesystem::path& out) {
  return bench::RunProcess(args, out).seconds;
}

// The peak resident memory of one run of args, in KB.
long PeakKilobytes(const std::vector<std::string>& args, const std::filesystem::path& out) {
  return bench::RunProcess(args, out).peak_kb;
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

// Two keepers' histories grown from dir's: 10,000 entries each, a few
// seconds apart, so that the merge interleaves them all.
int MeasureMerge(const std::string& runner, const std::filesystem::path& dir, int runs) {
  const std::filesystem::path base = dir / kHistoryFileName;
  // After every entry that make writes (2033-05-18).
  constexpr std::int64_t kAfterBase = 2000000000;
  const std::filesystem::path sides[] = {dir / "ours.log", dir / "theirs.log"};
  for (int side = 0; side < 2; ++side) {
    std::filesystem::copy_file(base, sides[side], std::filesystem::copy_options::overwrite_existing);
    std::vector<HistoryEntry> added;
    for (int i = 0; i < 10000; ++i) {
      HistoryEntry e;
      e.when = kAfterBase + 2 * i + side;
      e.utc_offset = 3600;
      e.name = side == 0 ? "Ours" : "Theirs";
      e.cause = ChangeCause::kImport;
      e.level = i % kLevelCount;
      e.old_time = 9000 - static_cast<std::uint32_t>(i % 500);
      e.new_time = e.old_time - 1;
      added.push_back(e);
    }
    const std::string lines = FormatHistoryLines(added);
    FILE* out = std::fopen(sides[side].c_str(), "a");
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fclose(out);
  }
  ::setenv("LC_ALL", "C", 1);
  const std::filesystem::path merged = dir / "merged.log";
  const std::vector<std::string> ours = {runner,        "merge",           "--output",       merged.string(),
                                         base.string(), sides[0].string(), sides[1].string()};
  const std::vector<std::string> sort = {"sort", "-m", sides[0].string(), sides[1].string()};
  const std::filesystem::path out = dir / "sorted.log";
  std::vector<double> ours_times, sort_times;
  for (int i = 0; i < runs; ++i) {
    ours_times.push_back(Seconds(ours, "/dev/null"));
    sort_times.push_back(Seconds(sort, out));
  }
  const double a = Median(ours_times) * 1000, b = Median(sort_times) * 1000;
  const double megabytes = static_cast<double>(std::filesystem::file_size(sides[0])) / 1e6;
  std::fprintf(stderr, "merge: %.2f ms, %zu lines; sort -m: %.2f ms; %d runs each\n", a, Lines(merged), b,
               runs);
  const double ratio = a / b;
  std::printf(
      "varnatek merge of two %.0f MB histories, 10,000 entries each (ms)\t%.2f\t%.2f\tsort -m of the two "
      "whole files, into a file\t%.2f\t<= %.1f\t%s\n",
      megabytes, a, b, ratio, kTarget, ratio <= kTarget ? "held" : "MISSED");
  Peak("Peak RSS, varnatek merge of two 60 MB histories (KB)", 65536, ours);
  std::filesystem::remove(out);
  std::filesystem::remove(merged);
  for (const auto& side : sides) std::filesystem::remove(side);
  return 0;
}

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 4) return varnatek::Make(std::atol(argv[2]), argv[3]);
  if (what == "run") return varnatek::RunCommand(argc - 2, argv + 2);
  if (what == "peak" && argc > 4)
    return varnatek::Peak(argv[2], std::atol(argv[3]), std::vector<std::string>(argv + 4, argv + argc));
  if (what == "merge" && (argc == 4 || argc == 5))
    return varnatek::MeasureMerge(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 11);
  if (what == "measure" && (argc == 5 || argc == 6))
    return varnatek::Measure(argv[2], argv[3], argv[4], argc == 6 ? std::atoi(argv[5]) : 31);
  std::fprintf(stderr,
               "usage: %s make N DIR | run [--player NAME] [--format F] DIR | measure RUNNER DIR NAME [RUNS] "
               "| peak LABEL "
               "LIMIT_KB COMMAND...\n",
               argv[0]);
  return 2;
}
