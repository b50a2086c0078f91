// The C library's text rules the readers depend on: white space, leading
// numbers, the first word.
#include "files/c_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace varnatek {
namespace {

// The rules are the C library's own: every byte's white space, and the
// numbers of texts at the edges, against the library itself.
TEST(CText, WhiteSpaceIsTheCLocalesForEveryByte) {
  for (int c = 0; c < 256; ++c) EXPECT_EQ(IsCSpace(static_cast<char>(c)), std::isspace(c) != 0) << c;
}

TEST(CText, LeadingNumbersReadAsAtoiAndStrtolRead) {
  for (const char* text : {"", "12", "  \t\n\v\f\r42x", "+7", "-13", "- 5", "+-5", "abc", "0012", "92", "1 2",
                           "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
                           "-99999999999999999999"}) {
    const long strtol_value = std::strtol(text, nullptr, 10);
    const long clamped = strtol_value > INT_MAX ? INT_MAX : strtol_value < INT_MIN ? INT_MIN : strtol_value;
    EXPECT_EQ(LeadingNumber32(text), clamped) << '"' << text << '"';
    // atoi is only defined while the number fits; the callers read two digits.
    if (std::string(text).size() <= 9) {
      EXPECT_EQ(LeadingNumber(text), std::atoi(text)) << '"' << text << '"';
    }
  }
}

TEST(CText, FirstWordSkipsWhiteSpaceAndStopsAtIt) {
  EXPECT_EQ(FirstWord("  Anna Lee"), "Anna");
  EXPECT_EQ(FirstWord("\tLevel\r\n"), "Level");
  EXPECT_EQ(FirstWord(" \n "), "");
  EXPECT_EQ(FirstWord("one"), "one");
}

}  // namespace
}  // namespace varnatek
