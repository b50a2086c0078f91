// A level's heading and label, and every heading read back.
#include "times/level_text.h"

#include <gtest/gtest.h>

#include "times/slots.h"

namespace varnatek {
namespace {

TEST(LevelText, HeadingsAndLabels) {
  const struct {
    int slot;
    const char* heading;
    const char* label;
  } cases[] = {{0, "1 INT", " 1 INT"},   {8, "9 INT", " 9 INT"},  {9, "10 INT", "10 INT"},
               {53, "54 INT", "54 INT"}, {54, "1 OLP", " 1 OLP"}, {89, "36 OLP", "36 OLP"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LevelHeading(c.slot), c.heading);
    EXPECT_EQ(LevelLabel(c.slot), c.label);
  }
  EXPECT_EQ(LevelHeading(kInternalTotalSlot), "INT");
  EXPECT_EQ(LevelHeading(kOlpTotalSlot), "OLP");
}

TEST(LevelText, EveryLevelsHeadingReadsBackAndNothingElseDoes) {
  for (int slot = 0; slot < kLevelCount; ++slot) EXPECT_EQ(ParseLevelHeading(LevelHeading(slot)), slot);
  for (const char* text : {"INT", "OLP", "0 INT", "55 INT", "37 OLP", "04 INT", " 4 INT", "4  INT", "4 int",
                           "4 INT ", "4", "", "+4 INT", "100 OLP"})
    EXPECT_EQ(ParseLevelHeading(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace varnatek
