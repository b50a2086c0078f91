// The total slots and the ranking value that the multiplayer view, the level
// list, the export and the site share.
#include "exchange/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace varnatek {
namespace {

class RankingTest : public ::testing::Test {
 protected:
  Book book_ = MakeDefaultBook();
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
TEST_F(RankingTest, OrderIsAPermutationInTheRankingSequence) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 40; ++round) {
    const std::uint8_t level = random() % kLevelCount;
    const std::uint8_t preset = random() % kPresetCount;
    for (auto& row : book_.TimeTable) {
      for (auto& time : row) time = random() % 4 == 0 ? 0 : random() % 50 + (round == 0 ? 4294967200u : 0);
    }
    for (auto& flags : book_.ShowPresets) {
      for (auto& flag : flags) flag = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random());
    }
    if (round == 1) book_.ShowPresets[preset].fill(0);
    const Ranking ranking = RankLevel(book_, level, preset);

    std::vector<int> listed, rest;
    for (int p = 0; p < kPlayerCount; ++p) {
      const bool has = book_.ShowPresets[preset][p] != 0 && book_.TimeTable[p][level] != 0;
      (has ? listed : rest).push_back(p);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [&](int a, int b) { return book_.TimeTable[a][level] < book_.TimeTable[b][level]; });
    ASSERT_EQ(ranking.listed, static_cast<int>(listed.size())) << "round " << round;
    for (std::size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(ranking.places[i].row, listed[i]) << round;
    listed.insert(listed.end(), rest.begin(), rest.end());
    ASSERT_EQ(std::vector<int>(ranking.order.begin(), ranking.order.end()), listed) << "round " << round;
  }
}

// The record rows are listed where their times put them with no rank, and the
// rank after them is the next number; equal times take consecutive ranks; a
// hidden row is neither listed nor the leader; every place but the leader's
// has its difference to the leader.
TEST_F(RankingTest, PlacesNumberTheRanksAndGiveTheDifferences) {
  const int level = 4;
  book_.TimeTable[0][level] = 900;  // record row 0 leads
  book_.TimeTable[1][level] = 1500;
  book_.TimeTable[30][level] = 1200;
  book_.TimeTable[20][level] = 1500;
  book_.TimeTable[12][level] = 1500;
  book_.TimeTable[40][level] = 100;  // the fastest, hidden in preset 3
  book_.ShowPresets[3][40] = 0;
  book_.TimeTable[50][level + 1] = 100;  // another level's time

  const struct {
    int row;
    std::optional<int> rank;
    std::uint32_t time;
    std::optional<std::uint32_t> difference;
  } want[] = {{0, std::nullopt, 900, std::nullopt},
              {30, 1, 1200, 300},
              {1, std::nullopt, 1500, 600},
              {12, 2, 1500, 600},
              {20, 3, 1500, 600}};
  const Ranking ranking = RankLevel(book_, level, 3);
  ASSERT_EQ(ranking.Listed().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const RankingPlace& place = ranking.Listed()[i];
    EXPECT_EQ(place.row, want[i].row) << i;
    EXPECT_EQ(place.rank, want[i].rank) << i;
    EXPECT_EQ(place.time, want[i].time) << i;
    EXPECT_EQ(place.difference, want[i].difference) << i;
  }
  EXPECT_EQ(ranking.order[5], 2) << "the rows without a ranking time follow by index";

  // Over every row the hidden one takes part and leads.
  const Ranking everyone = RankLevel(book_, level, kEveryRow);
  ASSERT_EQ(everyone.listed, 6);
  EXPECT_EQ(everyone.places[0].row, 40);
  EXPECT_EQ(everyone.places[0].rank, 1);
  EXPECT_EQ(everyone.places[1].rank, std::nullopt) << "record row 0";
  EXPECT_EQ(everyone.places[2].rank, 2);
  EXPECT_EQ(everyone.places[5].difference, 1400u);
}

// A total is ranked by the total of the row's levels, not by what its total
// slot holds, and the book is left as it was; the sum of all 90 levels is one
// more total.
TEST_F(RankingTest, TotalsAreComputedFromTheLevelsWithoutWritingTheBook) {
  book_.TimeTable[7][0] = 1000;
  book_.TimeTable[7][kFirstOlpSlot] = 2000;
  book_.TimeTable[8][kInternalTotalSlot] = 5;  // stale: row 8 has no time at all
  book_.TimeTable[9][kFirstOlpSlot] = 500;
  const Book before = book_;
  const std::uint32_t internal = (kInternalLevelCount - 1) * kMissingTimePenalty + 1000;
  const std::uint32_t olp = (kOlpLevelCount - 1) * kMissingTimePenalty + 2000;

  const Ranking internal_ranking = RankLevel(book_, kInternalTotalSlot, kEveryRow);
  ASSERT_EQ(internal_ranking.listed, 1);
  EXPECT_EQ(internal_ranking.places[0].row, 7);
  EXPECT_EQ(internal_ranking.places[0].time, internal);
  const Ranking olp_ranking = RankLevel(book_, kOlpTotalSlot, 0);
  ASSERT_EQ(olp_ranking.listed, 2);
  EXPECT_EQ(olp_ranking.places[1].difference, 1500u);
  const Ranking grand = RankLevel(book_, kGrandTotalLevel, kEveryRow);
  ASSERT_EQ(grand.listed, 2);
  EXPECT_EQ(grand.places[0].row, 7);
  EXPECT_EQ(grand.places[0].time, internal + olp);
  EXPECT_EQ(book_, before);
}

// The step before a draw writes the total slots only where the multiplayer
// view shows a total.
TEST_F(RankingTest, ShownTotalSlotsAreUpdatedOnlyInTheMultiplayerViewOnATotal) {
  book_.TimeTable[5][0] = 1000;
  const struct {
    std::uint8_t mode, level;
    bool updated;
  } cases[] = {{0, kInternalTotalSlot, false},
               {1, kLevelCount - 1, false},
               {1, kInternalTotalSlot, true},
               {2, kOlpTotalSlot, true}};
  for (const auto& c : cases) {
    Book book = book_;
    book.MultiplayerMode = c.mode;
    book.CurrentLevel = c.level;
    UpdateShownTotalSlots(book);
    EXPECT_EQ(book.TimeTable[5][kInternalTotalSlot] != 0, c.updated) << int{c.mode} << " " << int{c.level};
  }
}

}  // namespace
}  // namespace varnatek
