// The plain parameterised strings, formed as tparm forms them; every other
// form is refused, to be left to tparm.
#include "terminal/parameter_string.h"

#include <gtest/gtest.h>

#include <string>

namespace varnatek {
namespace {

TEST(PlainParameterString, FormsTheCommonCursorStrings) {
  const struct {
    std::string_view format;
    int first, second;
    std::string_view formed;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 0, 0, "\x1b[1;1H"},      // cup
      {"\x1b[%i%p1%d;%p2%dH", 49, 79, "\x1b[50;80H"},  //
      {"\x1b[%i%p1%d;%p2%dr", 3, 23, "\x1b[4;24r"},    // csr
      {"\x1b[%p1%dC", 12, 0, "\x1b[12C"},              // cuf: no %i
      {"\x1b[%i%p1%dG", 0, 0, "\x1b[1G"},              // hpa
      {"\x1b[%p2%d;%p1%dX", 1, 2, "\x1b[2;1X"},        // the parameters in either order
      {"100%%$<5>%p1%d", 7, 0, "100%$<5>7"},           // %% and padding marks kept as text
  };
  for (const auto& c : cases) {
    const auto plain = PlainParameterString::Parse(c.format);
    ASSERT_TRUE(plain) << ::testing::PrintToString(std::string(c.format));
    EXPECT_EQ(plain->Form(c.first, c.second), c.formed) << ::testing::PrintToString(std::string(c.format));
  }
}

TEST(PlainParameterString, LeavesEveryOtherFormToTparm) {
  for (const std::string_view format : {
           "\x1b=%p1%' '%+%c%p2%' '%+%c",  // vt52: characters, arithmetic
           "\x1b[%p1%{1}%+%dH",            // a constant added
           "%?%p1%{8}%<%t3%p1%d%e%p1%dm%;",  // a condition
           "%p1%02d",                      // a width
           "\x1b[%p1%d%iH",                // %i after a parameter would not reach it
           "%p3%d",                        // a third parameter
           "\x1b[%",                       // cut short
       }) {
    EXPECT_FALSE(PlainParameterString::Parse(format)) << ::testing::PrintToString(std::string(format));
  }
}

}  // namespace
}  // namespace varnatek
