// The time text and the difference text at every boundary between their forms.
#include "times/time_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace varnatek {
namespace {

TEST(FormatTime, FormsByMagnitude) {
  // Times count hundredths of a second, and 0 means no time, hence DNF. In 7442, 6000 makes the
  // minute and 1442 stays as 14.42. In the largest 32-bit value, 11930 hours leave 167295, which
  // is 27 minutes and 52.95 seconds.
  const struct {
    std::uint32_t time;
    const char* text;
  } cases[] = {
      {0, "     DNF  "},       {1, "  00.01"},           {100, "  01.00"},
      {942, "  09.42"},        {1442, "  14.42"},        {5999, "  59.99"},
      {6000, "1:00.00"},       {7442, "1:14.42"},        {59999, "9:59.99"},
      {60000, "10:00.00"},     {61442, "10:14.42"},      {359999, "59:59.99"},
      {360000, "1:00:00.00"},  {366100, "1:01:01.00"},  // from an hour on the minutes keep two digits
      {3240000, "9:00:00.00"}, {5400000, "15:00:00.00"}, {4294967295u, "11930:27:52.95"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.time), c.text) << c.time;
}

TEST(FormatDifference, SignAndFormsByMagnitude) {
  // A zero on either side gives dashes, but two equal times give a difference of zero with a plus
  // sign. The last two rows differ by 4294967294, too much for a signed 32-bit number, so the sign
  // cannot come from a 32-bit subtraction.
  const struct {
    std::uint32_t time;
    std::uint32_t reference;
    const char* text;
  } cases[] = {
      {0, 1442, "   --   "},
      {1442, 0, "   --   "},
      {0, 0, "   --   "},
      {1442, 1442, "  +00.00"},
      {1442, 1500, "  -00.58"},
      {1500, 1442, "  +00.58"},
      {7441, 1442, "  +59.99"},
      {7442, 1442, "+1:00.00"},
      {1442, 7442, "-1:00.00"},
      {61441, 1442, "+9:59.99"},
      {61442, 1442, "+10:00.00"},
      {361441, 1442, "+59:59.99"},
      {361442, 1442, "+1:00:00.00"},
      {1, 4294967295u, "-11930:27:52.94"},
      {4294967295u, 1, "+11930:27:52.94"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDifference(c.time, c.reference), c.text) << c.time << " against " << c.reference;
  }
}

}  // namespace
}  // namespace varnatek
