// Rating a result by its percentage and by the reference thresholds.
#include "times/ratings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace varnatek {
namespace {

constexpr std::uint8_t kLevel1 = 0;
constexpr std::uint8_t kLevel54 = kFirstOlpSlot - 1;
constexpr std::uint8_t kOlpLevel1 = kFirstOlpSlot;
constexpr std::uint8_t kLastOlpLevel = kLevelCount - 1;
constexpr std::uint8_t kInternalTotal = kInternalTotalSlot;
constexpr std::uint8_t kOlpTotal = kOlpTotalSlot;
constexpr std::uint8_t kGrandTotal = kGrandTotalLevel;

// One expected outcome in percentage mode. The fallback test reuses it, because a level without a
// rating row must give the same colours.
struct Rated {
  std::uint32_t time;
  std::uint32_t reference;
  std::int16_t percentage;
  std::uint8_t colour;
};

TEST(FormatResultCell, PercentageModeColoursByTruncatedPercentage) {
  // The percentage is time times 100 over reference, cut to a whole number, and the class is
  // chosen from that cut value: 160000 / 1442 is 110.96 and stays at 110, while 160100 / 1442
  // reaches 111 and changes colour. The classes end at 110, 125, 150, 175 and 200, with 9 above.
  // The 99 gives 31, but the 0 gives 15.
  const Rated cases[] = {
      {14, 1442, 0, 15},       // faster than a hundredth of the reference
      {1441, 1442, 99, 31},    // faster: blinking
      {1442, 1442, 100, 10},   //
      {1586, 1442, 109, 10},   //
      {1600, 1442, 110, 10},   // 110.96 truncates to the better class
      {1601, 1442, 111, 2},    //
      {1802, 1442, 124, 2},    //
      {1803, 1442, 125, 2},    //
      {1817, 1442, 126, 14},   //
      {2163, 1442, 150, 14},   //
      {2177, 1442, 150, 14},   //
      {2178, 1442, 151, 12},   //
      {2537, 1442, 175, 12},   //
      {2538, 1442, 176, 3},    //
      {2884, 1442, 200, 3},    //
      {2898, 1442, 200, 3},    //
      {2899, 1442, 201, 9},    //
      {100000, 1442, 6934, 9}  //
  };
  for (const auto& c : cases) {
    const ResultCell cell = FormatResultCell(c.time, c.reference, kLevel1, kPercentageMode);
    EXPECT_EQ(cell.percentage, c.percentage) << c.time;
    EXPECT_EQ(cell.colour, c.colour) << c.time;
  }
}

TEST(FormatResultCell, CarriesTheDifferenceText) {
  EXPECT_EQ(FormatResultCell(1442, 1442, kLevel1, kPercentageMode).difference, "  +00.00");
  EXPECT_EQ(FormatResultCell(1441, 1442, kLevel1, kReferenceMode).difference, "  -00.01");
  EXPECT_EQ(FormatResultCell(361442, 1442, kOlpTotal, kPercentageMode).difference, "+1:00:00.00");
}

TEST(FormatResultCell, MissingTimeOnEitherSideHasNoColourInBothModes) {
  for (std::uint8_t mode : {kPercentageMode, kReferenceMode}) {
    for (auto [time, reference] : {std::pair<std::uint32_t, std::uint32_t>{0, 1442}, {1442, 0}, {0, 0}}) {
      const ResultCell cell = FormatResultCell(time, reference, kLevel1, mode);
      EXPECT_EQ(cell.difference, "   --   ");
      EXPECT_EQ(cell.percentage, 0);
      // The missing colour is what tells this case from a very fast time: 14 against 1442 also has
      // percentage 0, but with colour 15.
      EXPECT_FALSE(cell.colour.has_value()) << time << " against " << reference << ", mode " << int{mode};
    }
  }
}

// The boundaries re-typed from the rating rows of level 1 and of the internal
// total: each bound is in its class, one above it in the next.
TEST(FormatResultCell, ReferenceModeRatesByThresholds) {
  const struct {
    std::uint8_t level;
    std::uint32_t time;
    std::uint8_t colour;
  } cases[] = {
      {kLevel1, 1, 10},
      {kLevel1, 1442, 10},
      {kLevel1, 1443, 2},
      {kLevel1, 1457, 2},
      {kLevel1, 1458, 14},
      {kLevel1, 1475, 14},
      {kLevel1, 1476, 12},
      {kLevel1, 1578, 12},
      {kLevel1, 1579, 3},
      {kLevel1, 1672, 3},
      {kLevel1, 1673, 9},
      {kInternalTotal, 255607, 10},
      {kInternalTotal, 255608, 2},
      {kInternalTotal, 275997, 2},
      {kInternalTotal, 275998, 14},
      {kInternalTotal, 298938, 14},
      {kInternalTotal, 298939, 12},
      {kInternalTotal, 351332, 12},
      {kInternalTotal, 351333, 3},
      {kInternalTotal, 420000, 3},
      {kInternalTotal, 420001, 9},
  };
  for (const auto& c : cases) {
    // A reference far away from the time: its percentage would give other colours.
    EXPECT_EQ(FormatResultCell(c.time, 1000000, c.level, kReferenceMode).colour, c.colour)
        << "level " << int{c.level} << ", time " << c.time;
    // Against a reference of 1, the time 1442 comes to 144200%, which percentage mode would colour
    // 9, so the 10 expected here has to come from the thresholds.
    EXPECT_EQ(FormatResultCell(c.time, 1, c.level, kReferenceMode).colour, c.colour)
        << "level " << int{c.level} << ", time " << c.time;
  }
}

TEST(FormatResultCell, ReferenceModeStillComputesThePercentage) {
  // 2899 is above level 1's last threshold of 1672 and is also 201%, so both modes give 9. The
  // swapped pair separates them, since 49% would give 31.
  const ResultCell cell = FormatResultCell(2899, 1442, kLevel1, kReferenceMode);
  EXPECT_EQ(cell.percentage, 201);
  EXPECT_EQ(cell.colour, 9);  // Lame by the thresholds, not 201%
  EXPECT_EQ(FormatResultCell(1442, 2899, kLevel1, kReferenceMode).colour, 10);  // 49%, yet WCls
}

TEST(FormatResultCell, ReferenceModeFallsBackToPercentageWithoutARatingRow) {
  // Thresholds cover the internal levels and the internal total. Other slots, and a number such as
  // 200 that is past the levels, must take the percentage path instead of a table row.
  for (std::uint8_t level : {kOlpLevel1, kLastOlpLevel, kOlpTotal, kGrandTotal, std::uint8_t{200}}) {
    for (const Rated& c : {Rated{1441, 1442, 99, 31}, Rated{1600, 1442, 110, 10}, Rated{2899, 1442, 201, 9},
                           Rated{14, 1442, 0, 15}}) {
      EXPECT_EQ(FormatResultCell(c.time, c.reference, level, kReferenceMode).colour, c.colour)
          << "level " << int{level} << ", time " << c.time;
    }
  }
}

// Index 32 is level 33. The time 59999 is 5999% of the reference, colour 9 by percentage, so the 3
// expected for it shows the thresholds at work.
TEST(FormatResultCell, LevelsWithABegBoundBelowTenMinutes) {
  // Level 33: a time of 9:59.99 is still Beg, ten minutes is Lame.
  EXPECT_EQ(FormatResultCell(59999, 1000, 32, kReferenceMode).colour, 3);
  EXPECT_EQ(FormatResultCell(60000, 1000, 32, kReferenceMode).colour, 9);
  EXPECT_EQ(FormatResultCell(59999, 1000, kLevel54, kReferenceMode).colour, 3);
}

// A quotient above the 16 bits of the percentage is held at 32767, and a time
// whose hundredfold passes 32 bits does not wrap.
TEST(FormatResultCell, LargePercentagesAreHeldAtTheLargestNeverWrapped) {
  // 32767 is the largest std::int16_t, and 65536 merely cut to 16 bits would become 0. The product
  // needs more than 32 bits: 42949673 times 100 is 4294967300, which would wrap to 4 and give 0%
  // instead of 100, and 50000000 times 100 would wrap and give 7% instead of 50.
  const struct {
    std::uint32_t time;
    std::uint32_t reference;
    std::int16_t percentage;
  } cases[] = {
      {32767, 100, 32767},
      {32768, 100, 32767},
      {65536, 100, 32767},
      {4294967295u, 1, 32767},
      {42949673, 42949673, 100},
      {4294967295u, 4294967295u, 100},
      {4294967295u, 2147483648u, 199},
      {50000000, 100000000, 50},
  };
  for (const auto& c : cases) {
    const ResultCell cell = FormatResultCell(c.time, c.reference, kOlpLevel1, kPercentageMode);
    EXPECT_EQ(cell.percentage, c.percentage) << c.time << " against " << c.reference;
  }
  // The colour must agree with the held value: 32767 stays positive and lands in the class above
  // 200, while 199 belongs to the class that ends at 200.
  EXPECT_EQ(FormatResultCell(4294967295u, 1, kLevel1, kPercentageMode).colour, 9);
  EXPECT_EQ(FormatResultCell(4294967295u, 2147483648u, kLevel1, kPercentageMode).colour, 3);
}

TEST(RatingTable, ThresholdsRiseAlongEveryRow) {
  for (int row = 0; row < kRatingRowCount; ++row) {
    // Strictly rising thresholds leave no class empty; with two equal ones, no time could fall
    // into the class between them.
    for (int k = 1; k < 5; ++k) EXPECT_LT(RatingTable[row][k - 1], RatingTable[row][k]) << "row " << row + 1;
  }
}

TEST(RatingTable, RowsWithABegBoundOfTenMinutesLessAHundredth) {
  for (int row = 0; row < kRatingRowCount; ++row) {
    // The row numbers count from 1, and the comparison works both ways: a 59999 in a row that is
    // not listed fails too.
    const bool listed = row + 1 == 33 || row + 1 == 46 || row + 1 == 47 || row + 1 == 48 || row + 1 == 50 ||
                        row + 1 == 51 || row + 1 == 54;
    EXPECT_EQ(RatingTable[row][4] == 59999, listed) << "row " << row + 1;
  }
}

}  // namespace
}  // namespace varnatek
