// The save at Esc with its history beside the save without it: the store
// file's replace alone, and the entries of a session (three typed times)
// written pending, the same replace, and the append.
#include <benchmark/benchmark.h>

#include "book/book_save.h"
#include "book/change_tracker.h"
#include "book/history.h"
#include "book/store_file.h"
#include "busy_book.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek::bench {
namespace {

// Two books three typed times apart, saved in turn, so that every save
// changes the book.
struct Books {
  Book stored = MakeBusyBook();
  Book typed = [this] {
    Book book = stored;
    book.TimeTable[12][3] = 4990;
    book.TimeTable[12][4] = 5990;
    book.TimeTable[40][70] = 12345;
    return book;
  }();
};

void BM_SaveWithoutHistory(benchmark::State& state) {
  testing::TempDir dir;
  const Books books;
  bool flip = false;
  for (auto _ : state) {
    const Book& now = (flip = !flip) ? books.typed : books.stored;
    if (WriteStoreFile(now, dir.path()).book_error) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveWithoutHistory)->UseRealTime();

void BM_SaveWithHistory(benchmark::State& state) {
  testing::TempDir dir;
  const Books books;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const Book& before = flip ? books.stored : books.typed;
    const Book& now = flip ? books.typed : books.stored;
    ChangeTracker tracker(before);
    tracker.AfterCommand(ChangeCause::kTyped, now);
    const auto entries = tracker.Entries(before, now, HistoryTimeNow());
    BookOnDisk on_disk{EncodeStoreFile(before), {}};
    const BookSave save = SaveBook(dir.path(), now, entries, on_disk);
    if (save.store.book_error || !save.history_errors.empty()) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveWithHistory)->UseRealTime();

}  // namespace
}  // namespace varnatek::bench
