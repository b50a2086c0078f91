// The record history replayed from the book and varnatek.log: who held each
// record, under the name of the save that set it.
#include "site/record_history.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "book/store_file.h"
#include "site/compact_history.h"
#include "site_test_books.h"
#include "support/books.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

using testing::ImportedSample;

HistoryEntry TimeEntry(std::int64_t when, int level, std::string name, std::uint32_t old_time,
                       std::uint32_t new_time) {
  return {when, 0, ChangeCause::kTyped, level, std::move(name), "", old_time, new_time};
}

Book BookOf(std::initializer_list<std::pair<const char*, std::uint32_t>> rows, int level) {
  Book book = testing::UnnamedBook();
  int row = 0;
  for (const auto& [name, time] : rows) {
    SetName(book.PlayerNames[row], name);
    book.TimeTable[row++][level] = time;
  }
  return book;
}

TEST(DateText, InTheZoneOfTheMoment) {
  const struct {
    std::int64_t when;
    std::int32_t offset;
    const char* date;
  } cases[] = {{0, 0, "1970-01-01"},
               {-1, 0, "1969-12-31"},
               {951782400, 0, "2000-02-29"},
               {testing::kImportDay, testing::kSampleOffset, "2026-12-22"},
               {1798070400 - 1, 0, "2026-12-23"},
               {1798070400 - 1, 3600, "2026-12-24"},
               {1798070400, -3600, "2026-12-23"}};
  for (const auto& c : cases) EXPECT_EQ(DateText({c.when, c.offset}), c.date) << c.when << " " << c.offset;
}

// The sample: nothing on 4 INT on the first day, Ayla's record from the
// import, Borek's on the third day.
TEST(ReplayHistory, TheSampleRecordOnALevelFallsTwice) {
  const auto sample = ImportedSample();
  const RecordHistory history = ReplayHistory(sample.book, sample.history);
  ASSERT_TRUE(history.present);
  EXPECT_EQ(history.first.when, testing::kTypedDay);
  EXPECT_EQ(history.last.when, testing::kRecordDay);
  const int level = testing::kRecordLevel;
  EXPECT_EQ(history.start[level], LevelRecord{});
  ASSERT_EQ(history.steps[level].size(), 2u);
  EXPECT_EQ(history.steps[level][0].moment.when, testing::kImportDay);
  EXPECT_EQ(history.steps[level][0].record, (LevelRecord{7924, "Ayla"}));
  EXPECT_EQ(history.steps[level][1].moment.when, testing::kRecordDay);
  EXPECT_EQ(history.steps[level][1].record, (LevelRecord{testing::kRecordTime, "Borek"}));
  EXPECT_EQ(history.steps[level][1].was, (LevelRecord{7924, "Ayla"}));
  // Ayla typed 1 INT on the first day; the import brought nothing better.
  ASSERT_EQ(history.steps[0].size(), 1u);
  EXPECT_EQ(history.steps[0][0].moment.when, testing::kTypedDay);
  EXPECT_EQ(history.steps[0][0].record, (LevelRecord{5906, "Ayla"}));
}

TEST(ReplayHistory, AFallenRecordIsThePlayersNotTheRecordRows) {
  // Rows 0 and 1 are record rows; the import lowers row 0 with Cara's time.
  const Book book = BookOf({{"Best", 900}, {"Best2", 0}, {"Abe", 1000}, {"Cara", 900}}, 0);
  const std::vector<HistoryEntry> entries = {
      TimeEntry(10, 0, "Abe", 0, 1000), TimeEntry(10, 0, "Best", 0, 1000),
      TimeEntry(20, 0, "Best", 1000, 900), TimeEntry(20, 0, "Cara", 0, 900)};
  const RecordHistory history = ReplayHistory(book, entries);
  ASSERT_EQ(history.steps[0].size(), 2u);
  EXPECT_EQ(history.steps[0][0].record, (LevelRecord{1000, "Abe"}));
  EXPECT_EQ(history.steps[0][1].record, (LevelRecord{900, "Cara"}));
}

// A holder is named as the player was named then; a player whose times have
// since been emptied still held the record while the times stood.
TEST(ReplayHistory, RenamedAndEmptiedPlayers) {
  const Book book = BookOf({{"", 0}, {"", 0}, {"Newname", 5000}}, 7);
  const std::vector<HistoryEntry> entries = {
      TimeEntry(10, 7, "Old", 0, 5000),
      TimeEntry(20, 7, "Gone", 0, 4000),
      {30, 0, ChangeCause::kRenamed, std::nullopt, "Newname", "Old", 0, 0},
      {40, 0, ChangeCause::kEmptied, 7, "Gone", "", 4000, 0},
  };
  const RecordHistory history = ReplayHistory(book, entries);
  ASSERT_EQ(history.steps[7].size(), 3u);
  EXPECT_EQ(history.steps[7][0].record, (LevelRecord{5000, "Old"}));
  EXPECT_EQ(history.steps[7][1].record, (LevelRecord{4000, "Gone"}));
  EXPECT_EQ(history.steps[7][2].record, (LevelRecord{5000, "Newname"}));
  // Row 2's improvement is its first time, on the first day.
  ASSERT_EQ(history.improvements[2].size(), 1u);
  EXPECT_EQ(history.improvements[2][0].new_time, 5000u);
}

// Two saves in one second: told apart by their milliseconds, each its own
// fall with the record before it; lines written in whole seconds cannot tell
// them apart, and make one.
TEST(ReplayHistory, SavesInOneSecondAreToldApartByTheirMilliseconds) {
  const Book book = BookOf({{"", 0}, {"", 0}, {"P1", 92000}, {"P2", 91000}}, 0);
  std::vector<HistoryEntry> entries = {TimeEntry(100, 0, "P1", 93000, 92000),
                                       TimeEntry(100, 0, "P2", 0, 91000)};
  entries[0].millisecond = 120;
  entries[1].millisecond = 470;
  const RecordHistory apart = ReplayHistory(book, entries);
  ASSERT_EQ(apart.steps[0].size(), 2u);
  EXPECT_EQ(apart.steps[0][0].record, (LevelRecord{92000, "P1"}));
  EXPECT_EQ(apart.steps[0][0].was, (LevelRecord{93000, "P1"}));
  EXPECT_EQ(apart.steps[0][1].record, (LevelRecord{91000, "P2"}));
  EXPECT_EQ(apart.steps[0][1].was, (LevelRecord{92000, "P1"}));
  const std::vector<RecordFall> falls = RecordFalls(apart);
  ASSERT_EQ(falls.size(), 2u);
  EXPECT_EQ(falls[0].step->moment.millisecond, 470);  // the newest first
  for (HistoryEntry& entry : entries) entry.millisecond = kWholeSecond;
  const RecordHistory merged = ReplayHistory(book, entries);
  ASSERT_EQ(merged.steps[0].size(), 1u);
  EXPECT_EQ(merged.steps[0][0].record, (LevelRecord{91000, "P2"}));
}

HistoryEntry Rename(std::int64_t when, std::string old_name, std::string name) {
  return {when, 0, ChangeCause::kRenamed, std::nullopt, std::move(name), std::move(old_name), 0, 0};
}

// The game's own sample: "Player 13" becomes Ayla in the save that types her
// first times, so the records of that save are Ayla's; her own later record
// names the one before it as hers too. Her old name had no time and no page
// of its own; Dag's, renamed Dagny, had.
TEST(ReplayHistory, ARenameInTheSaveThatSetsARecordNamesTheNewName) {
  const std::filesystem::path dir = std::filesystem::path(VARNATEK_EXAMPLES) / "game" / "book";
  const Book book = ReadStoreFile(dir);
  const RecordHistory history = ReplayHistory(book, ReadHistory(dir));
  ASSERT_GE(history.steps[0].size(), 2u);
  EXPECT_EQ(history.steps[0][0].record, (LevelRecord{6418, "Ayla"}));
  EXPECT_EQ(history.steps[0][0].was, LevelRecord{});
  EXPECT_EQ(history.steps[0][1].was, (LevelRecord{6418, "Ayla"}));
  ASSERT_FALSE(history.steps[54].empty());
  EXPECT_EQ(history.steps[54][0].record, (LevelRecord{4890, "Ayla"}));
  EXPECT_EQ(history.addresses.former, (std::vector<FormerAddress>{{"dag", "Dag", 13}}));
}

// A record is named as its holder was right after the save that set it, and
// a later rename of the holder is no change of the record.
TEST(ReplayHistory, AHolderRenamedLaterKeepsTheNameOfTheSave) {
  const Book book = BookOf({{"", 0}, {"", 0}, {"Cyd", 700}, {"Bea", 800}}, 4);
  const std::vector<HistoryEntry> entries = {TimeEntry(10, 4, "Abe", 0, 800), Rename(20, "Abe", "Cyd"),
                                             TimeEntry(20, 4, "Bea", 0, 800),
                                             TimeEntry(30, 4, "Cyd", 800, 700)};
  const RecordHistory history = ReplayHistory(book, entries);
  ASSERT_EQ(history.steps[4].size(), 2u);
  EXPECT_EQ(history.steps[4][0].record, (LevelRecord{800, "Abe"}));
  EXPECT_EQ(history.steps[4][1].record, (LevelRecord{700, "Cyd"}));
  EXPECT_EQ(history.steps[4][1].was, (LevelRecord{800, "Abe"}));
  EXPECT_EQ(history.addresses.former, (std::vector<FormerAddress>{{"abe", "Abe", 2}}));
}

// Equal times: the first to set the time holds the record, whatever the
// rows; a later equal time is no change; the save each time was set in is
// kept by row, and a time older than the history is set before it.
TEST(ReplayHistory, AnEqualTimeTakesNoRecord) {
  const Book book = BookOf({{"", 0}, {"", 0}, {"Late", 900}, {"Early", 900}, {"Old", 950}}, 6);
  const std::vector<HistoryEntry> entries = {TimeEntry(10, 6, "Early", 0, 900),
                                             TimeEntry(20, 6, "Late", 0, 900)};
  const RecordHistory history = ReplayHistory(book, entries);
  EXPECT_EQ(history.start[6], (LevelRecord{950, "Old"}));
  ASSERT_EQ(history.steps[6].size(), 1u);
  EXPECT_EQ(history.steps[6][0].record, (LevelRecord{900, "Early"}));
  EXPECT_EQ(history.set_in[3][6], 0);
  EXPECT_EQ(history.set_in[2][6], 1);
  EXPECT_EQ(history.set_in[4][6], kSetBeforeHistory);
  // The early one emptied: the record passes to the other at the same time.
  std::vector<HistoryEntry> emptied = entries;
  emptied.push_back({30, 0, ChangeCause::kEmptied, 6, "Early", "", 900, 0});
  Book without = book;
  without.TimeTable[3][6] = 0;
  const RecordHistory after = ReplayHistory(without, emptied);
  ASSERT_EQ(after.steps[6].size(), 2u);
  EXPECT_EQ(after.steps[6][1].record, (LevelRecord{900, "Late"}));
}

TEST(ReplayHistory, NoEntriesNoHistory) {
  const RecordHistory history = ReplayHistory(ImportedSample().book, {});
  EXPECT_FALSE(history.present);
  for (const auto& steps : history.steps) EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace varnatek

namespace varnatek {
namespace {

// A replay that goes on from the one before the added entries is the whole
// replay's, byte for byte in the site; where it cannot be told so, it does
// not go on. Rows 10 and 11 are on the site before the history, under names
// whose addresses meet.
TEST(ReplayOnward, GoesOnOnlyWhereItIsTheWholeReplay) {
  Book before = testing::UnnamedBook();
  SetName(before.PlayerNames[10], "Ayla");
  SetName(before.PlayerNames[11], "ayla");
  SetName(before.PlayerNames[12], "Bob");
  before.TimeTable[10][0] = 5000;
  before.TimeTable[11][1] = 5000;
  const std::vector<HistoryEntry> old_entries = {TimeEntry(10, 2, "Bob", 0, 4000)};
  before.TimeTable[12][2] = 4000;
  const struct {
    const char* what;
    int row, level;
    std::uint32_t time;
    std::int64_t when;
    int swap_a, swap_b;  // rows the import's ordering swaps
    bool goes_on;
  } cases[] = {
      {"a time of a player the history names", 12, 3, 3000, 20, 0, 0, true},
      {"Ayla's time, Bob moved down a row", 12, 0, 5000, 20, 12, 13, true},
      // Ayla and ayla took their addresses by row.
      {"Ayla and ayla swapped", 12, 3, 3000, 20, 10, 11, false},
      {"the first entry of a player no entry named", 11, 1, 4500, 20, 0, 0, false},
      {"an entry of the last save", 12, 3, 3000, 10, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Book after = before;
    const std::vector<HistoryEntry> added = {TimeEntry(c.when, c.level, NameText(after.PlayerNames[c.row]).data(),
                                                       after.TimeTable[c.row][c.level], c.time)};
    after.TimeTable[c.row][c.level] = c.time;
    std::swap(after.TimeTable[c.swap_a], after.TimeTable[c.swap_b]);
    std::swap(after.PlayerNames[c.swap_a], after.PlayerNames[c.swap_b]);
    std::vector<HistoryEntry> all = old_entries;
    all.insert(all.end(), added.begin(), added.end());
    const std::vector<SiteFile> whole = BuildSite(after, all);

    CompactHistory carried = Compact(old_entries);
    ReplayCarry carry;
    RecordHistory history = ReplayHistory(before, carried, &carry);
    CompactHistory more = Compact(added);
    const bool went_on = ReplayOnward(after, more, carry, history);
    EXPECT_EQ(went_on, c.goes_on);
    if (went_on) {
      EXPECT_EQ(BuildReplayedSite(after, history, kDefaultSiteTitle), whole);
    }
  }
}

}  // namespace
}  // namespace varnatek
