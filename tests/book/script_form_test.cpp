// The one form of levels, times, names, dates, CSV fields and JSON strings
// for scripts, each read back by its own reader.
#include "book/script_form.h"

#include <gtest/gtest.h>

#include <cstring>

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
  } cases[] = {{"1", 0},
               {"54", 53},
               {"55", 54},
               {"90", 89},
               {"0", std::nullopt},
               {"91", std::nullopt},
               {"", std::nullopt},
               {"01", std::nullopt},
               {"-1", std::nullopt},
               {"+4", std::nullopt},
               {" 4", std::nullopt},
               {"4x", std::nullopt},
               {"100", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseScriptLevel(c.text), c.slot) << '"' << c.text << '"';
}

// Each reader takes back exactly what its writer makes, and only that.
TEST(ScriptForm, TimesReadBackOnlyInTheirOwnText) {
  for (const std::uint32_t time :
       {0u, 1u, 5906u, 5999u, 6000u, 59999u, 60000u, 359999u, 360000u, 4294967295u})
    EXPECT_EQ(ParseTimeText(ScriptTime(time)), time) << time;
  for (const char* text : {"", "dnf", "61.33", "01:01.33", "1:1.33", "1:01.3", "1:01.330", "00.00",
                           "1:01:01:01.00", "59,06", "-1.00", ":59.06", "4294967296.00"})
    EXPECT_EQ(ParseTimeText(text), std::nullopt) << '"' << text << '"';
}

TEST(ScriptForm, NamesReadBackToTheirBytes) {
  for (const std::string& name : {std::string("Ayla"), std::string("\x8E\x01\xFF\x7F"), std::string(15, 'x')})
    EXPECT_EQ(NameFromScript(ScriptName(name)), name);
  // Too long, a character the code page lacks, an overlong form, a cut sequence.
  for (const char* text : {"DagnyDagnyDagnyX", "Da\xE2\x82\xACgny", "Da\xC1\x81gny", "Da\xC3"})
    EXPECT_EQ(NameFromScript(text), std::nullopt) << '"' << text << '"';
}

TEST(ScriptForm, DatesAndMoments) {
  const struct {
    const char* text;
    bool date;
  } dates[] = {{"2026-12-22", true},
               {"2024-02-29", true},
               {"2000-02-29", true},
               {"1900-02-29", false},
               {"2026-02-29", false},
               {"2026-04-31", false},
               {"2026-13-01", false},
               {"2026-00-10", false},
               {"2026-12-00", false},
               {"2026-1-22", false},
               {"2026/12/22", false},
               {"2026-12-2x", false},
               {"", false}};
  for (const auto& c : dates) EXPECT_EQ(ParseScriptDate(c.text).has_value(), c.date) << c.text;
  EXPECT_EQ(ParseScriptDate("2024-02-29")->day, 29);

  for (const std::int32_t offset : {0, 3600, -34200, 50400})
    for (const std::int64_t when : {std::int64_t{0}, std::int64_t{951782400}, std::int64_t{1797959051}}) {
      const auto moment = ParseScriptWhen(ScriptWhen(when, offset));
      ASSERT_TRUE(moment) << ScriptWhen(when, offset);
      EXPECT_EQ(moment->when, when);
      EXPECT_EQ(moment->utc_offset, offset);
    }
  EXPECT_EQ(ScriptWhen(1797959051, 3600), "2026-12-22T18:04:11+01:00");
  EXPECT_EQ(ScriptWhen(1797959051, -3600, 120), "2026-12-22T16:04:11.120-01:00");
  for (const std::int32_t millisecond : {0, 9, 120, 999}) {
    const auto moment = ParseScriptWhen(ScriptWhen(1797959051, 3600, millisecond));
    ASSERT_TRUE(moment) << millisecond;
    EXPECT_EQ(moment->when, 1797959051);
    EXPECT_EQ(moment->millisecond, millisecond);
  }
  EXPECT_EQ(ParseScriptWhen("2026-12-22T18:04:11+01:00")->millisecond, kWholeSecond);
  for (const char* text :
       {"2026-12-22T18:04:11-00:00", "2026-02-30T18:04:11+01:00", "2026-12-22T24:00:00+01:00",
        "2026-12-22T18:04:11Z", "2026-12-22 18:04:11+01:00", "2026-12-22T18:04:11+01:60"})
    EXPECT_EQ(ParseScriptWhen(text), std::nullopt) << text;
}

TEST(ScriptForm, CsvFieldsAndJsonStrings) {
  const struct {
    const char* text;
    const char* csv;
    const char* json;
  } cases[] = {
      {"Ayla", "Ayla", "\"Ayla\""},
      {"Ay,la", "\"Ay,la\"", "\"Ay,la\""},
      {"a\"b", "\"a\"\"b\"", "\"a\\\"b\""},
      {"a\\b", "a\\b", "\"a\\\\b\""},
      {"a\nb", "\"a\nb\"", "\"a\\u000ab\""},
      {"a\rb", "\"a\rb\"", "\"a\\u000db\""},
      {"\x1f\xC3\x84", "\x1f\xC3\x84", "\"\\u001f\xC3\x84\""},
      {"", "", "\"\""},
  };
  for (const auto& c : cases) {
    std::string csv = "x,", json = "[";
    AppendCsvField(csv, c.text);
    AppendJsonString(json, c.text);
    EXPECT_EQ(csv, std::string("x,") + c.csv) << c.text;
    EXPECT_EQ(json, std::string("[") + c.json) << c.text;
    EXPECT_LE(csv.size() - 2, CsvFieldRoom(std::strlen(c.text)));
    EXPECT_LE(json.size() - 1, JsonStringRoom(std::strlen(c.text)));
  }
  // A byte that asks for quotes or an escape is found at every place of a
  // longer text, which is looked at eight bytes a step; a byte that asks
  // for nothing (DEL, a UTF-8 one) leaves it plain.
  const struct {
    char byte;
    bool quoted;
    const char* escaped;
  } bytes[] = {{',', true, ","},        {'"', true, "\\\""},     {'\\', false, "\\\\"},
               {'\n', true, "\\u000a"}, {'\r', true, "\\u000d"}, {'\x01', false, "\\u0001"},
               {'\x7f', false, "\x7f"}, {'\xC3', false, "\xC3"}};
  for (const auto& b : bytes)
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'a');
      text[at] = b.byte;
      std::string csv, json;
      AppendCsvField(csv, text);
      AppendJsonString(json, text);
      std::string quoted = text;
      if (b.byte == '"') quoted.insert(at, 1, '"');
      EXPECT_EQ(csv, b.quoted ? '"' + quoted + '"' : text) << int(b.byte) << " at " << at;
      EXPECT_EQ(json, '"' + text.substr(0, at) + b.escaped + text.substr(at + 1) + '"')
          << int(b.byte) << " at " << at;
    }
}

}  // namespace
}  // namespace varnatek
