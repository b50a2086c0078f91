// The work the program does between a key and its frame, and the import of a
// large statistics file, each beside a floor or a plain peer measured in the
// same run: the figures that count are the ratios between neighbours.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "book/book.h"
#include "book/store_file.h"
#include "busy_book.h"
#include "exchange/export.h"
#include "exchange/ordering.h"
#include "exchange/ranking.h"
#include "exchange/stats_import.h"
#include "support/book_shortcuts.h"
#include "support/temp_dir.h"
#include "terminal/screen.h"
#include "times/ratings.h"
#include "times/time_text.h"
#include "views/multiplayer_view.h"
#include "views/player_view.h"

namespace varnatek::bench {
namespace {

constexpr std::size_t kStatisticsBytes = 10u << 20;

// Times of every magnitude the time text knows, from no time to hours.
std::vector<std::uint32_t> SampleTimes() {
  std::vector<std::uint32_t> times;
  std::uint32_t t = 7;
  for (int i = 0; i < 1024; ++i) {
    times.push_back(i % 17 == 0 ? 0 : t % (i % 3 == 0 ? 100000000u : 700000u));
    t = t * 2654435761u + 97;
  }
  return times;
}

// ---------------------------------------------------------------------------
// Time texts and result cells, beside the C++ library's own number text.

void BM_FormatTime(benchmark::State& state) {
  const auto times = SampleTimes();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormatTime(times[i++ & 1023]));
}
BENCHMARK(BM_FormatTime);

void BM_FormatResultCell(benchmark::State& state) {
  const auto times = SampleTimes();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 1023;
    benchmark::DoNotOptimize(
        FormatResultCell(times[k], times[(k + 1) & 1023] | 1, static_cast<std::uint8_t>(k % 93), k & 1));
  }
}
BENCHMARK(BM_FormatResultCell);

void BM_NumberTextFloor(benchmark::State& state) {
  const auto times = SampleTimes();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::to_string(times[i++ & 1023]));
}
BENCHMARK(BM_NumberTextFloor);

// ---------------------------------------------------------------------------
// The views, drawn over the last drawing as the command loop does, beside
// writing every one of the 4000 cells once.

void BM_DrawPlayerView(benchmark::State& state) {
  const Book book = MakeBusyBook();
  Screen screen;
  for (auto _ : state) {
    DrawPlayerView(screen, book, TotalColumns(book));
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(BM_DrawPlayerView);

void BM_DrawMultiplayerView(benchmark::State& state) {
  Book book = MakeBusyBook();
  book.CurrentLevel = static_cast<std::uint8_t>(state.range(0));
  book.MultiplayerMode = 1;
  ViewState session;
  Screen screen;
  // The loop's two steps for the view: the total slots brought up to date on a
  // total, then the ranking and the draw of it.
  for (auto _ : state) {
    UpdateShownTotalSlots(book);
    DrawMultiplayerView(screen, book, RankShownLevel(book, session));
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(BM_DrawMultiplayerView)->Arg(0)->Arg(kInternalTotalSlot);

void BM_FillScreenFloor(benchmark::State& state) {
  const std::string row(Screen::kColumns, 'x');
  Screen screen;
  for (auto _ : state) {
    for (int r = 1; r <= Screen::kRows; ++r) {
      screen.SetColour(static_cast<std::uint8_t>(r & 15));
      screen.PrintAt(1, r, row);
    }
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(BM_FillScreenFloor);

// ---------------------------------------------------------------------------
// Ranking and ordering, beside the standard stable sort doing the same job.

void BM_RankLevel(benchmark::State& state) {
  const Book book = MakeBusyBook();
  for (auto _ : state) {
    Ranking ranking = RankLevel(book, book.CurrentLevel, 0);
    benchmark::DoNotOptimize(ranking);
  }
}
BENCHMARK(BM_RankLevel);

void BM_RankingSortPeer(benchmark::State& state) {
  const Book book = MakeBusyBook();
  std::array<std::uint8_t, kPlayerCount> order;
  for (auto _ : state) {
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    std::stable_sort(order.begin(), order.end(), [&book](std::uint8_t a, std::uint8_t b) {
      return book.TimeTable[a][0] < book.TimeTable[b][0];
    });
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_RankingSortPeer);

// The busy book is ordered by name; its totals are in no order, so every
// ordering has rows to move. Both sides copy the book first.
void BM_OrderPlayers(benchmark::State& state) {
  const Book busy = MakeBusyBook();
  for (auto _ : state) {
    Book book = busy;
    OrderPlayers(book);
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_OrderPlayers);

void BM_OrderPlayersSortPeer(benchmark::State& state) {
  const Book busy = MakeBusyBook();
  for (auto _ : state) {
    Book book = busy;
    std::array<std::uint32_t, kPlayerCount> totals;
    std::array<int, kPlayerCount> order;
    for (int p = 0; p < kPlayerCount; ++p) totals[p] = OrderingTotal(book.TimeTable[p]);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin() + kPinnedRowCount, order.end(),
                     [&totals](int a, int b) { return totals[a] < totals[b]; });
    for (int p = kPinnedRowCount; p < kPlayerCount; ++p) {
      book.TimeTable[p] = busy.TimeTable[order[p]];
      book.PlayerNames[p] = busy.PlayerNames[order[p]];
    }
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_OrderPlayersSortPeer);

// ---------------------------------------------------------------------------
// The import of a 10 MB statistics file, beside reading the same file in
// 80-byte lines with fgets and doing nothing with them.

// A game directory in the temporary directory: stats.txt, and book/ below it
// for the program. Removed at exit.
class GameDirectory {
 public:
  GameDirectory() {
    std::filesystem::create_directory(book_dir());
    WriteStatisticsFile(statistics_file(), kStatisticsBytes);
  }
  std::filesystem::path book_dir() const { return scratch_.path() / "book"; }
  std::filesystem::path statistics_file() const { return scratch_.path() / kStatisticsFileName; }

 private:
  testing::TempDir scratch_;
};

const GameDirectory& Game() {
  static const GameDirectory game;
  return game;
}

void BM_ImportStatistics(benchmark::State& state) {
  const Book busy = MakeBusyBook();
  const auto dir = Game().book_dir();
  for (auto _ : state) {
    Book book = busy;
    if (!ImportStatistics(book, StatisticsFile(dir)).opened)
      state.SkipWithError("the statistics file cannot be read");
    benchmark::DoNotOptimize(book);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(Game().statistics_file())));
}
BENCHMARK(BM_ImportStatistics)->Unit(benchmark::kMillisecond);

void BM_LineLoopFloor(benchmark::State& state) {
  const std::string file = Game().statistics_file().string();
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) {
      state.SkipWithError("the statistics file cannot be read");
      break;
    }
    char line[80];
    std::size_t lines = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) ++lines;
    std::fclose(in);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_LineLoopFloor)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The export of the busy book (100 named players, every level timed) to CSV
// (0) and JSON (1), made and written to a file, beside writing the same
// bytes to the same file with one fwrite.

class ExportFile {
 public:
  ExportFile() : file_(std::fopen((scratch_.path() / "export.out").c_str(), "w")) {}
  ~ExportFile() { std::fclose(file_); }
  void Write(const std::string& text) {
    std::rewind(file_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
  }

 private:
  testing::TempDir scratch_;
  std::FILE* file_;
};

ExportFormat FormatOf(const benchmark::State& state) {
  return state.range(0) == 0 ? ExportFormat::kCsv : ExportFormat::kJson;
}

void BM_ExportPlayers(benchmark::State& state) {
  const Book book = MakeBusyBook();
  ExportFile out;
  for (auto _ : state) out.Write(ExportPlayers(book, FormatOf(state), ExportRows::kInUse, kVersionText));
}
BENCHMARK(BM_ExportPlayers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ExportWriteFloor(benchmark::State& state) {
  const std::string text = ExportPlayers(MakeBusyBook(), FormatOf(state), ExportRows::kInUse, kVersionText);
  ExportFile out;
  for (auto _ : state) out.Write(text);
}
BENCHMARK(BM_ExportWriteFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Where the export's time goes: std::to_chars of the 9000 times alone, each
// followed by a comma, into a buffer of their size.
void BM_ExportNumbersPeer(benchmark::State& state) {
  const Book book = MakeBusyBook();
  std::vector<char> buffer(kPlayerCount * kLevelCount * 12);
  for (auto _ : state) {
    char* at = buffer.data();
    for (const TimeRow& row : book.TimeTable)
      for (int level = 0; level < kLevelCount; ++level) {
        at = std::to_chars(at, at + 11, row[level]).ptr;
        *at++ = ',';
      }
    benchmark::DoNotOptimize(at);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExportNumbersPeer)->Unit(benchmark::kMicrosecond);

// The whole varnatek export process on the busy book, its output to
// /dev/null, beside cat of a file as large as that output.

class ExportProcess {
 public:
  ExportProcess() {
    std::filesystem::create_directory(book_dir());
    WriteStoreFile(MakeBusyBook(), book_dir());
    const std::string csv =
        ExportPlayers(MakeBusyBook(), ExportFormat::kCsv, ExportRows::kInUse, kVersionText);
    std::FILE* file = std::fopen(same_size_file().c_str(), "w");
    std::fwrite(csv.data(), 1, csv.size(), file);
    std::fclose(file);
  }
  std::filesystem::path book_dir() const { return scratch_.path() / "book"; }
  std::filesystem::path same_size_file() const { return scratch_.path() / "same-size.csv"; }

 private:
  testing::TempDir scratch_;
};

const ExportProcess& Process() {
  static const ExportProcess process;
  return process;
}

// Runs argv with standard output to /dev/null and waits for it; false when
// it could not be started or did not end with status 0.
bool RunToNull(std::vector<std::string> arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ExportProcess(benchmark::State& state) {
  const std::string dir = Process().book_dir().string();
  for (auto _ : state)
    if (!RunToNull({VARNATEK_BINARY, "export", dir})) state.SkipWithError("varnatek export failed");
}
BENCHMARK(BM_ExportProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatProcessPeer(benchmark::State& state) {
  const std::string file = Process().same_size_file().string();
  for (auto _ : state)
    if (!RunToNull({"/bin/cat", file})) state.SkipWithError("cat failed");
}
BENCHMARK(BM_CatProcessPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varnatek::bench

BENCHMARK_MAIN();
