// The steps after an import: the ordering total, the record rows lowered,
// rows 10 to 99 sorted stably with the pinned rows kept.
#include "exchange/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "exchange/import.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;

// Gives a row the ordering total wanted, in slot 0 with every other internal
// level missing (so total = slot 0 + a penalty for each other internal level).
void SetTotal(Book& book, int row, std::uint32_t total) {
  for (int slot = 0; slot < kInternalLevelCount; ++slot) book.TimeTable[row][slot] = 0;
  book.TimeTable[row][0] = total - (kInternalLevelCount - 1) * kMissingTimePenalty;
}

// An empty book whose rows carry their own row number as their name, so
// where each row went shows.
Book NumberedBook() {
  Book book;
  for (int p = 0; p < kPlayerCount; ++p) SetName(book.PlayerNames[p], std::to_string(p));
  return book;
}

std::vector<std::string> Names(const Book& book) {
  std::vector<std::string> names;
  for (const auto& name : book.PlayerNames) names.emplace_back(NameText(name));
  return names;
}

// The rows of a book as a stable sort by ordering total puts them, rows 0 to
// 9 left where they are: what the ordering must give when no total is 0.
std::vector<int> StablyOrderedRows(const Book& book) {
  std::vector<int> rows(kPlayerCount);
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin() + 10, rows.end(), [&](int a, int b) {
    return OrderingTotal(book.TimeTable[a]) < OrderingTotal(book.TimeTable[b]);
  });
  return rows;
}

TEST(OrderingTotal, CountsTenMinutesForEachMissingLevel) {
  TimeRow row{};
  EXPECT_EQ(OrderingTotal(row), 3240000u);
  row[0] = 100;
  row[kFirstOlpSlot - 1] = 200;
  row[kFirstOlpSlot] = 99999;  // OLP times and the totals do not count
  row[kInternalTotalSlot] = 99999;
  row[kOlpTotalSlot] = 99999;
  EXPECT_EQ(OrderingTotal(row), 300u + (kInternalLevelCount - 2) * kMissingTimePenalty);
  row.fill(0xFFFFFFFFu);
  EXPECT_EQ(OrderingTotal(row), static_cast<std::uint32_t>(kInternalLevelCount * 0xFFFFFFFFull));  // wraps
}

TEST(UpdateRecordRows, LowersOnlyRecordSlotsThatHoldATime) {
  Book book;
  const struct {
    int slot;
    std::uint32_t row0, row1, others[3], result0, result1;
  } cases[] = {
      {0, 0, 0, {500, 400, 600}, 0, 0},                            // no time stays no time
      {1, 900, 300, {500, 400, 600}, 400, 300},                    // larger takes the best; smaller stays
      {kFirstOlpSlot - 1, 400, 400, {500, 400, 0}, 400, 400},      // equal stays; an empty slot is no best
      {kFirstOlpSlot, 700, 0, {0, 0, 650}, 650, 0},                // OLP slots too
      {kInternalTotalSlot, 5000, 6000, {4000, 0, 0}, 4000, 4000},  // and the total slots
      {kOlpTotalSlot, 100, 50, {0, 0, 0}, 100, 50},  // the record rows are not compared with each other
  };
  for (const auto& c : cases) {
    book.TimeTable[0][c.slot] = c.row0;
    book.TimeTable[1][c.slot] = c.row1;
    book.TimeTable[2][c.slot] = c.others[0];
    book.TimeTable[50][c.slot] = c.others[1];
    book.TimeTable[99][c.slot] = c.others[2];
  }
  const Book before = book;
  UpdateRecordRows(book);
  for (const auto& c : cases) {
    EXPECT_EQ(book.TimeTable[0][c.slot], c.result0) << c.slot;
    EXPECT_EQ(book.TimeTable[1][c.slot], c.result1) << c.slot;
  }
  for (int p = 2; p < kPlayerCount; ++p) EXPECT_EQ(book.TimeTable[p], before.TimeTable[p]) << p;
}

TEST(OrderPlayers, SortsRowsTenToNinetyNineStablyAndPinsTheRest) {
  Book book = NumberedBook();
  for (int p = 0; p < 10; ++p) SetTotal(book, p, 1000 * (10 - p));  // would sort first if they moved
  // Rows 10 to 99 in groups of equal totals, given in an order that needs sorting.
  for (int p = 10; p < kPlayerCount; ++p)
    SetTotal(book, p, 3190000 + 10000 * static_cast<std::uint32_t>((p * 7) % 5));
  book.TimeTable[97][60] = 123;  // an OLP time and a total travel with their row
  book.TimeTable[97][kInternalTotalSlot] = 456;
  book.ShowPresets[3][97] = 0;
  book.ShownPlayers = {97, 10, 11};
  const Book before = book;
  OrderPlayers(book);

  const std::vector<int> expected = StablyOrderedRows(before);
  for (int p = 0; p < kPlayerCount; ++p) {
    EXPECT_EQ(Names(book)[p], std::to_string(expected[p])) << p;
    EXPECT_EQ(book.TimeTable[p], before.TimeTable[expected[p]]) << p;
  }
  EXPECT_EQ(book.ShowPresets, before.ShowPresets);  // presets and columns keep their row numbers
  EXPECT_EQ(book.ShownPlayers, before.ShownPlayers);
}

TEST(OrderPlayers, PutsMissingLevelsAtTenMinutesEach) {
  Book book = NumberedBook();
  for (int slot = 0; slot < kInternalLevelCount; ++slot) book.TimeTable[10][slot] = 60001;  // all slow
  // Row 11 has no internal time (3240000); row 12 one fast level; row 13 every
  // level at exactly ten minutes, which equals row 11's total.
  book.TimeTable[12][5] = 100;
  for (int slot = 0; slot < kInternalLevelCount; ++slot) book.TimeTable[13][slot] = 60000;
  book.TimeTable[11][60] = 1;  // OLP times do not help
  for (int p = 14; p < kPlayerCount; ++p) book.TimeTable[p][0] = 59999;
  OrderPlayers(book);
  const auto names = Names(book);
  EXPECT_EQ(names[kPlayerCount - 3], "11");
  EXPECT_EQ(names[kPlayerCount - 2], "13");
  EXPECT_EQ(names[kPlayerCount - 1], "10");
  EXPECT_EQ(names[10], "12");
}

// A total of exactly 0 can only come from a sum that wrapped: that row stays,
// and the rows above and below it are ordered each on their own.
TEST(OrderPlayers, AWrappedTotalOfZeroStaysAndSplitsTheBook) {
  Book book = NumberedBook();
  for (int p = 10; p < kPlayerCount; ++p) SetTotal(book, p, 3240000 - 100 * static_cast<std::uint32_t>(p));
  book.TimeTable[50][0] =
      static_cast<std::uint32_t>((1ull << 32) - (kInternalLevelCount - 1) * kMissingTimePenalty);
  ASSERT_EQ(OrderingTotal(book.TimeTable[50]), 0u);
  OrderPlayers(book);
  const auto names = Names(book);
  EXPECT_EQ(names[50], "50");
  for (int p = 10; p < 50; ++p) EXPECT_EQ(names[p], std::to_string(59 - p)) << p;    // 49 down to 10
  for (int p = 51; p < 100; ++p) EXPECT_EQ(names[p], std::to_string(150 - p)) << p;  // 99 down to 51
}

// Where no total is 0 the ordering is a stable sort; random books check that
// the 100 passes always finish it.
TEST(OrderPlayers, EqualsAStableSortOnRandomBooks) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    Book book = NumberedBook();
    for (int p = 0; p < kPlayerCount; ++p)
      for (int slot = 0; slot < kInternalLevelCount; ++slot)
        book.TimeTable[p][slot] = random() % 4 == 0 ? 0 : 6000 + random() % (round % 2 ? 3 : 100000);
    const Book before = book;
    OrderPlayers(book);
    const std::vector<int> expected = StablyOrderedRows(before);
    for (int p = 0; p < kPlayerCount; ++p) ASSERT_EQ(Names(book)[p], std::to_string(expected[p])) << round;
  }
}

TEST(ImportAndOrder, OrdersAndFollowsTheBestTimesWithoutAStatisticsFile) {
  TempDir root;
  Book book = NumberedBook();
  book.TimeTable[0][0] = 9000;
  book.TimeTable[20][0] = 7000;
  book.TimeTable[30][1] = 100;
  ImportAndOrder(book, StatisticsFile(root.path()));
  EXPECT_EQ(book.TimeTable[0][0], 7000u);
  EXPECT_EQ(Names(book)[10], "30");
  EXPECT_EQ(Names(book)[11], "20");
}

// A record row whose name the file lists too: where its own run is the best
// time it stays the file's; where another player's is better, the lowering
// set it. A record row the file does not name follows alone.
TEST(ImportAndOrder, TellsWhichRecordSlotsTheLoweringSet) {
  TempDir root;
  std::filesystem::create_directory(root / "book");
  std::string stats;
  for (int line = 0; line < 8; ++line) stats += "preamble\r\n";
  stats += "Level 1\r\n    00:40:00    Ayla\r\n    00:45:00    Borek\r\n\r\n";
  stats += "Level 2\r\n    00:50:00    Ayla\r\n    00:45:00    Borek\r\n\r\n";
  testing::WriteText(root / "stats.txt", stats);
  Book book = MakeDefaultBook();
  SetName(book.PlayerNames[0], "World record");
  SetName(book.PlayerNames[1], "Ayla");
  SetName(book.PlayerNames[20], "Borek");
  for (int row = 0; row < 2; ++row) book.TimeTable[row] = {7000, 7000};
  const ImportResult result = ImportAndOrder(book, StatisticsFile(root / "book"));
  ASSERT_EQ(result.read.sections, 2);
  EXPECT_EQ((std::array{book.TimeTable[0][0], book.TimeTable[0][1]}), (std::array{4500u, 4500u}));
  EXPECT_EQ((std::array{book.TimeTable[1][0], book.TimeTable[1][1]}), (std::array{4000u, 4500u}));
  EXPECT_EQ(result.lowered[0].to_string().substr(kLevelCount - 2), "11");
  EXPECT_EQ(result.lowered[1].to_string().substr(kLevelCount - 2), "10") << "level 1 is Ayla's own run";
  EXPECT_EQ(result.lowered[0].count() + result.lowered[1].count(), 3u);
}

}  // namespace
}  // namespace varnatek
