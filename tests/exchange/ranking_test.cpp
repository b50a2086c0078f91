// The total slots and the ranking order that the multiplayer view and the
// level list share.
#include "exchange/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace varnatek {
namespace {

class RankingTest : public ::testing::Test {
 protected:
  std::vector<int> Order() const { return {session_.RankingOrder.begin(), session_.RankingOrder.end()}; }

  Book book_ = MakeDefaultBook();
  ViewState session_;
};

TEST_F(RankingTest, TotalSlotsCountTenMinutesForAMissingLevel) {
  auto& with_times = book_.TimeTable[5];
  with_times[0] = 1000;
  with_times[kFirstOlpSlot - 1] = 2000;
  with_times[kFirstOlpSlot] = 3000;
  auto& just_penalty = book_.TimeTable[6];
  just_penalty[10] = kMissingTimePenalty;  // one ten-minute time: the sum of an empty row
  just_penalty[60] = kMissingTimePenalty;
  book_.TimeTable[7][kInternalTotalSlot] = 12345;  // stale totals, as a store file may hold
  book_.TimeTable[7][kOlpTotalSlot] = 678;
  book_.ShowPresets[0][5] = 0;  // hidden rows get their totals too

  UpdateTotalSlots(book_);

  EXPECT_EQ(with_times[kInternalTotalSlot], (kInternalLevelCount - 2) * kMissingTimePenalty + 3000);
  EXPECT_EQ(with_times[kOlpTotalSlot], (kOlpLevelCount - 1) * kMissingTimePenalty + 3000);
  EXPECT_EQ(just_penalty[kInternalTotalSlot], 0u) << "exactly 3240000 is no total";
  EXPECT_EQ(just_penalty[kOlpTotalSlot], 0u) << "exactly 2160000 is no total";
  EXPECT_EQ(book_.TimeTable[7][kInternalTotalSlot], 0u);
  EXPECT_EQ(book_.TimeTable[7][kOlpTotalSlot], 0u);
  EXPECT_EQ(with_times[0], 1000u) << "level slots are left as they are";
}

// Every row once, the listed rows first by (time, row), the others by row,
// whatever the flags and the times.
TEST_F(RankingTest, RankingOrderIsAPermutationInTheRankingSequence) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 40; ++round) {
    const std::uint8_t level = random() % (kLastLevel + 1);
    session_.CurrentPreset = random() % kPresetCount;
    for (auto& row : book_.TimeTable) {
      for (auto& time : row) time = random() % 4 == 0 ? 0 : random() % 50 + (round == 0 ? 4294967200u : 0);
    }
    for (auto& preset : book_.ShowPresets) {
      for (auto& flag : preset) flag = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random());
    }
    if (round == 1) book_.ShowPresets[session_.CurrentPreset].fill(0);
    book_.CurrentLevel = level;
    session_.RankingOrder = RankLevel(book_, book_.CurrentLevel, session_.CurrentPreset);

    std::vector<int> listed, rest;
    for (int p = 0; p < kPlayerCount; ++p) {
      const bool has = book_.ShowPresets[session_.CurrentPreset][p] != 0 && book_.TimeTable[p][level] != 0;
      (has ? listed : rest).push_back(p);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [&](int a, int b) { return book_.TimeTable[a][level] < book_.TimeTable[b][level]; });
    listed.insert(listed.end(), rest.begin(), rest.end());
    ASSERT_EQ(Order(), listed) << "round " << round;
  }
}

TEST_F(RankingTest, BeforeAnyRankingTheOrderIsTheRowsInOrder) {
  std::vector<int> rows(kPlayerCount);
  for (int p = 0; p < kPlayerCount; ++p) rows[p] = p;
  EXPECT_EQ(Order(), rows);
}

}  // namespace
}  // namespace varnatek
