// The recovery journal: what its description of a session counts, the
// writer's delay after a burst of changes, and a damaged journal put aside.
#include "book/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "book/store_file.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(DescribeChanges, CountsTimesAndNamesAndNamesThePresetsAndTheView) {
  const Book stored = MakeDefaultBook();
  Book changed = stored;
  EXPECT_EQ(DescribeChanges(stored, changed), "");
  changed.TimeTable[0][0] = 100;
  EXPECT_EQ(DescribeChanges(stored, changed), "1 time");
  changed.TimeTable[99][91] = 5;
  SetName(changed.PlayerNames[4], "Anna");
  EXPECT_EQ(DescribeChanges(stored, changed), "2 times, 1 name");
  SetName(changed.PlayerNames[5], "Bo");
  changed.ShowPresets[3][7] = 0;
  changed.CursorRow = 5;
  EXPECT_EQ(DescribeChanges(stored, changed), "2 times, 2 names, the show presets, the view");
  Book view_only = stored;
  view_only.RatingMode = 1;
  EXPECT_EQ(DescribeChanges(stored, view_only), "the view");
}

// Players the import's ordering moved changed only what changed: a move is
// no change, followed by name.
TEST(DescribeChanges, FollowsPlayersThatMovedToOtherRows) {
  // Default names are numbered one above the row, so rows 10 and 11 are Player 11 and Player 12.
  // Compared by row alone, the swap would show as two times and two names.
  Book stored = MakeDefaultBook();
  stored.TimeTable[10][0] = 9000;
  stored.TimeTable[11][0] = 8000;
  Book moved = stored;
  std::swap(moved.TimeTable[10], moved.TimeTable[11]);
  std::swap(moved.PlayerNames[10], moved.PlayerNames[11]);
  EXPECT_EQ(DescribeChanges(stored, moved), "");
  moved.TimeTable[10][1] = 7000;  // Player 12, now in row 10
  EXPECT_EQ(DescribeChanges(stored, moved), "1 time");
}

// The writes of the journal, counted where the replace flushes a file.
std::atomic<int> g_file_flushes{0};
int CountingSync(int fd) {
  struct stat info {};
  // Only regular files count, so a sync of the directory does not upset the totals. Returning 0
  // reports success without a real sync.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ++g_file_flushes;
  return 0;
}

// Twenty changes in a burst are written once, when the delay after the
// first has passed, and not before; a flush writes the newest at once.
TEST(JournalWriter, ABurstIsWrittenOnceAfterTheDelayUnlessAFlushAsks) {
  TempDir dir;
  const fs::path file = dir / kJournalFileName;
  const auto delay = std::chrono::milliseconds(500);
  // The hook goes in before the writer exists and comes out after the writer's scope has ended.
  // The counter is atomic because a write happens while the test thread sleeps.
  SetSyncFunctionForTesting(CountingSync);
  g_file_flushes = 0;
  Book book = MakeDefaultBook();
  {
    JournalWriter journal(dir.path(), book, delay);
    // Adds 1 + 2 + ... + 20 = 210 to one time, with an update after each step, so only the last
    // book of a burst has the expected bytes.
    const auto burst = [&] {
      for (std::uint32_t i = 1; i <= 20; ++i) {
        book.TimeTable[0][0] += i;
        journal.Update(book);
      }
    };
    const Clock::time_point start = Clock::now();
    burst();
    std::this_thread::sleep_for(delay / 4);
    // A loaded machine may sleep far longer than the 125 ms asked for, so these checks apply only
    // while the 500 ms have not passed.
    if (Clock::now() - start < delay) {
      EXPECT_EQ(g_file_flushes, 0) << "written before the delay";
      EXPECT_FALSE(fs::exists(file));
    }
    // Waits up to 200 steps of 25 ms, 5 seconds, for the first write, then 250 ms more so that a
    // second write of the same burst would show.
    for (int i = 0; i < 200 && g_file_flushes == 0; ++i) std::this_thread::sleep_for(delay / 20);
    std::this_thread::sleep_for(delay / 2);
    EXPECT_EQ(g_file_flushes, 1);
    EXPECT_EQ(ReadBytes(file), EncodeStoreFile(book));

    const Clock::time_point flushed = Clock::now();
    burst();
    journal.Flush();
    EXPECT_LT(Clock::now() - flushed, delay) << "the flush waited for the delay";
    EXPECT_EQ(g_file_flushes, 2);
    EXPECT_EQ(ReadBytes(file), EncodeStoreFile(book));
    // After 750 ms the second burst's delay is over too, so a write still pending after the flush
    // would raise the count to 3.
    std::this_thread::sleep_for(delay + delay / 2);
    EXPECT_EQ(g_file_flushes, 2) << "written again with nothing new";
  }
  SetSyncFunctionForTesting(nullptr);
}

// A journal the program cannot have written (it always writes one whole, a
// book's image) is damage: renamed aside at once to the first free name,
// byte for byte, and nothing is offered.
TEST(FindJournal, ADamagedJournalIsRenamedAsideAndNotOffered) {
  const Book stored = MakeDefaultBook();
  const std::vector<std::uint8_t> whole = EncodeStoreFile(stored);
  const auto changed_at = [&](std::size_t offset, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = whole;
    bytes[offset] = value;
    return bytes;
  };
  std::vector<std::uint8_t> longer = whole;
  longer.push_back(0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* damage;
  } cases[] = {
      {"empty", {}, "0 bytes"},
      {"100 bytes", std::vector<std::uint8_t>(100, 7), "100 bytes"},
      {"one byte short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), "39409 bytes"},
      {"one byte long", longer, "39411 bytes"},
      {"a rating mode of 2", changed_at(39409, 2), "a view no book has"},
      {"a cursor column of 7", changed_at(39401, 7), "a view no book has"},
      {"a shown player of 100", changed_at(39406, 100), "a view no book has"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteBytes(dir / kJournalFileName, c.bytes);
    const Result<FoundJournal> read = FindJournal(dir.path(), stored);
    ASSERT_TRUE(read) << c.what << ": " << read.why_not().reason;
    const FoundJournal& found = *read;
    EXPECT_TRUE(found.damaged) << c.what;
    EXPECT_EQ(found.damage, c.damage) << c.what;
    EXPECT_FALSE(found.book) << c.what;
    EXPECT_EQ(found.damaged_as, dir / "varnatek.jnl.damaged") << c.what;
    EXPECT_EQ(ReadBytes(dir / "varnatek.jnl.damaged"), c.bytes) << c.what;
    EXPECT_FALSE(fs::exists(dir / kJournalFileName)) << c.what;
  }
}

TEST(FindJournal, ADamagedJournalTakesTheFirstFreeNameAndKeepsTheOthers) {
  TempDir dir;
  WriteText(dir / "varnatek.jnl.damaged", "first");
  WriteText(dir / "varnatek.jnl.damaged.2", "second");
  WriteText(dir / kJournalFileName, "third");
  const Result<FoundJournal> found = FindJournal(dir.path(), MakeDefaultBook());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->damaged_as, dir / "varnatek.jnl.damaged.3");
  EXPECT_EQ(testing::ReadText(dir / "varnatek.jnl.damaged"), "first");
  EXPECT_EQ(testing::ReadText(dir / "varnatek.jnl.damaged.2"), "second");
  EXPECT_EQ(testing::ReadText(dir / "varnatek.jnl.damaged.3"), "third");
}

// A whole journal is offered with both times, and said to be older when the
// store file was written after it; one that holds the stored book goes.
TEST(FindJournal, AWholeJournalIsOfferedWithTheTimesOfBothFiles) {
  TempDir dir;
  const Book stored = MakeDefaultBook();
  Book journal = stored;
  journal.TimeTable[3][4] = 8345;
  WriteBytes(dir / kStoreFileName, EncodeStoreFile(stored));
  WriteBytes(dir / kJournalFileName, EncodeStoreFile(journal));
  const auto set_time = [&](const char* name, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
  };
  for (const bool older : {false, true}) {
    set_time(kStoreFileName, 1700000000);
    set_time(kJournalFileName, older ? 1600000000 : 1800000000);
    const Result<FoundJournal> read = FindJournal(dir.path(), stored);
    ASSERT_TRUE(read);
    const FoundJournal& found = *read;
    ASSERT_TRUE(found.book);
    EXPECT_TRUE(*found.book == journal);
    EXPECT_FALSE(found.damaged);
    EXPECT_EQ(found.older_than_store, older);
    EXPECT_EQ(found.store_changed, 1700000000);
    EXPECT_EQ(found.journal_changed, older ? 1600000000 : 1800000000);
    EXPECT_TRUE(fs::exists(dir / kJournalFileName));
  }

  WriteBytes(dir / kJournalFileName, EncodeStoreFile(stored));
  const Result<FoundJournal> same = FindJournal(dir.path(), stored);
  ASSERT_TRUE(same);
  EXPECT_FALSE(same->book);
  EXPECT_FALSE(same->damaged);
  EXPECT_FALSE(fs::exists(dir / kJournalFileName));
  const Result<FoundJournal> none = FindJournal(dir.path(), stored);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->book);

  fs::create_directory(dir / kJournalFileName);
  const Result<FoundJournal> unreadable = FindJournal(dir.path(), stored);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.why_not().file, dir / kJournalFileName);
  EXPECT_NE(unreadable.why_not().reason, "");
  EXPECT_TRUE(fs::is_directory(dir / kJournalFileName));
}

}  // namespace
}  // namespace varnatek
