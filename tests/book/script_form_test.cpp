/*
 * Checks how slots, times and names are written in script form, and how a level number in text
 * becomes a slot, with numbers counted from 1 and slots from 0.
 */
#include "book/script_form.h"

#include <gtest/gtest.h>

namespace varnatek {
namespace {

TEST(ScriptForm, LevelsTimesAndNames) {
  EXPECT_EQ(ScriptLevel(0), "1 INT");
  EXPECT_EQ(ScriptLevel(3), "4 INT");
  EXPECT_EQ(ScriptLevel(53), "54 INT");
  EXPECT_EQ(ScriptLevel(54), "1 OLP");
  EXPECT_EQ(ScriptLevel(65), "12 OLP");
  EXPECT_EQ(ScriptLevel(89), "36 OLP");

  EXPECT_EQ(ScriptTime(0), "DNF");
  // Times are in hundredths: 6133 is 1 * 6000 + 133, hence 1:01.33. Below 6000 the minutes are
  // left out.
  EXPECT_EQ(ScriptTime(5906), "59.06");
  EXPECT_EQ(ScriptTime(6133), "1:01.33");
  EXPECT_EQ(ScriptTime(5), "00.05");

  EXPECT_EQ(ScriptName("Ayla"), "Ayla");
  EXPECT_EQ(ScriptName("\x8E\x01\xFF"), "\xC3\x84\xE2\x98\xBA\xC2\xA0");  // Ä ☺ nbsp
}

TEST(ScriptForm, LevelNumbersOnInput) {
  const struct {
    const char* text;
    std::optional<int> slot;
  } cases[] = {{"1", 0}, {"54", 53}, {"55", 54}, {"90", 89}, {"0", std::nullopt}, {"91", std::nullopt},
               {"", std::nullopt}, {"01", std::nullopt}, {"-1", std::nullopt}, {"+4", std::nullopt},
               {" 4", std::nullopt}, {"4x", std::nullopt}, {"100", std::nullopt}};
  // Only 1 to 90 in plain digits give a slot; signs, blanks and leading zeros do not.
  for (const auto& c : cases) EXPECT_EQ(ParseScriptLevel(c.text), c.slot) << '"' << c.text << '"';
}

}  // namespace
}  // namespace varnatek
