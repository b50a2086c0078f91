#include "book/journal.h"

#include <gtest/gtest.h>

namespace varnatek {
namespace {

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

}  // namespace
}  // namespace varnatek
