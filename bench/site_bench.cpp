// varnatek publish of a long-used book beside its floor: the same bytes
// written to the same number of files, each to a temporary name and
// renamed, in a plain loop. Both start from an empty site folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/publish_command.h"
#include "book/history.h"
#include "book/store_file.h"
#include "busy_book.h"
#include "support/run_on_book.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kHistoryEntries = 10000;
constexpr std::int64_t kFirstEntry = 1790000000;

// The busy book's history: every time first set a little slower, then, for
// the first thousand level slots, lowered to where the book has it; one save
// for each entry, ten minutes apart.
std::vector<HistoryEntry> BusyHistory(const Book& book) {
  std::vector<HistoryEntry> entries;
  constexpr int kSlots = kPlayerCount * kLevelCount;
  for (int k = 0; k < kHistoryEntries; ++k) {
    const int slot = k % kSlots;
    const int row = slot / kLevelCount;
    const int level = slot % kLevelCount;
    const std::uint32_t time = book.TimeTable[row][level];
    const bool lowered_later = slot < kHistoryEntries - kSlots;
    HistoryEntry entry{kFirstEntry + 600LL * k,
                       3600,
                       ChangeCause::kImport,
                       level,
                       std::string(NameText(book.PlayerNames[row])),
                       "",
                       0,
                       time};
    if (k < kSlots && lowered_later) entry.new_time = time + 500;
    if (k >= kSlots) entry.old_time = time + 500;
    entries.push_back(entry);
  }
  return entries;
}

// A book directory with the busy book and its history, and the site that
// publishing it makes.
struct PublishedBook {
  testing::TempDir scratch;
  fs::path book_dir = scratch / "book";
  fs::path out_dir = scratch / "site";
  std::vector<std::pair<std::string, std::string>> files;

  PublishedBook() {
    fs::create_directory(book_dir);
    const Book book = MakeBusyBook();
    WriteStoreFile(book, book_dir);
    const std::string history = kHistoryFirstLine + FormatHistoryLines(BusyHistory(book));
    testing::WriteText(book_dir / kHistoryFileName, history);
    Publish();
    for (const auto& entry : fs::recursive_directory_iterator(out_dir))
      if (entry.is_regular_file())
        files.emplace_back(fs::relative(entry.path(), out_dir).string(), testing::ReadText(entry.path()));
    fs::remove_all(out_dir);
  }
  void Publish() const {
    if (testing::RunOnBook(PublishCommand{std::nullopt, out_dir.string(), book_dir.string()}, Streams{stdout, stderr}, RunPublish, PublishHooks{}) != 0)
      std::abort();
  }
};

const PublishedBook& Published() {
  static const PublishedBook published;
  return published;
}

void BM_PublishSite(benchmark::State& state) {
  const PublishedBook& published = Published();
  for (auto _ : state) {
    published.Publish();
    state.PauseTiming();
    fs::remove_all(published.out_dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PublishSite)->Unit(benchmark::kMillisecond);

void BM_PublishFloor(benchmark::State& state) {
  const PublishedBook& published = Published();
  for (auto _ : state) {
    fs::create_directories(published.out_dir / "level");
    fs::create_directories(published.out_dir / "player");
    for (const auto& [path, bytes] : published.files) {
      const fs::path target = published.out_dir / path;
      const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".tmp");
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
      ::close(fd);
      if (::rename(temp.c_str(), target.c_str()) != 0) std::abort();
    }
    state.PauseTiming();
    fs::remove_all(published.out_dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PublishFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnatek::bench
