// The step chart read back from its SVG: a lower value drawn lower, every
// step marked and named up to the limit of marks, no name on the line, the
// newest step named first, and hours on the axis within two days, told in the
// offset of the first step as the table beside the chart tells it.
#include "site/step_chart.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace varnatek {
namespace {

struct Drawn {
  std::vector<std::pair<double, double>> marks;  // cx, cy
  std::vector<std::string> labels;               // the texts of class "label"
  std::vector<std::string> ticks;
  std::string line;                              // the line's path
  std::string svg;
};

Drawn Draw(const std::vector<ChartPoint>& points, ScriptMoment last, bool offsets_named = false) {
  HtmlWriter html("en");
  WriteStepChart(html, points, last,
                 {"A chart", [](std::uint32_t v) { return std::to_string(v); }, offsets_named});
  Drawn drawn;
  drawn.svg = html.Finish();
  const std::regex mark("<circle class=\"step\" cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
  for (std::sregex_iterator it(drawn.svg.begin(), drawn.svg.end(), mark), end; it != end; ++it)
    drawn.marks.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  const std::regex text("<text class=\"(label|label newest|tick)\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(drawn.svg.begin(), drawn.svg.end(), text), end; it != end; ++it)
    ((*it)[1] == "tick" ? drawn.ticks : drawn.labels).push_back((*it)[2]);
  std::smatch line;
  if (std::regex_search(drawn.svg, line, std::regex("<path class=\"line\" d=\"([^\"]*)\""))) drawn.line = line[1];
  return drawn;
}

constexpr std::int64_t kNight = 1798056000;  // 2026-12-23 21:00 at UTC+1
constexpr std::int32_t kOffset = 3600;

// Falling records, one a step, a minute apart or a day apart.
std::vector<ChartPoint> Falls(std::size_t count, std::int64_t apart) {
  std::vector<ChartPoint> points;
  for (std::size_t i = 0; i < count; ++i)
    points.push_back({{kNight + static_cast<std::int64_t>(i) * apart, kOffset},
                      static_cast<std::uint32_t>(10000 - 100 * i),
                      "P" + std::to_string(i),
                      std::to_string(i + 1),
                      "tip"});
  return points;
}

TEST(StepChart, AFasterTimeIsDrawnLower) {
  const std::vector<ChartPoint> points = Falls(3, 86400);
  const Drawn drawn = Draw(points, {kNight + 3 * 86400, kOffset});
  ASSERT_EQ(drawn.marks.size(), 3u);
  // Later and faster: further right and further down (SVG's y grows downwards).
  for (std::size_t i = 1; i < drawn.marks.size(); ++i) {
    EXPECT_GT(drawn.marks[i].first, drawn.marks[i - 1].first);
    EXPECT_GT(drawn.marks[i].second, drawn.marks[i - 1].second);
  }
  // A slower time later goes up again.
  std::vector<ChartPoint> worse = points;
  worse[2].value = 20000;
  const Drawn up = Draw(worse, {kNight + 3 * 86400, kOffset});
  EXPECT_LT(up.marks[2].second, up.marks[0].second);
}

// Up to the limit every step has its mark, and a step a day apart its name
// (its holder's, or its key where the name finds no room); one past the
// limit, the line alone and the newest step's name.
TEST(StepChart, EveryStepMarkedUpToTheLimit) {
  for (const std::size_t count : {kMostChartMarks, kMostChartMarks + 1}) {
    const std::vector<ChartPoint> points = Falls(count, 600);
    const Drawn drawn = Draw(points, {kNight + static_cast<std::int64_t>(count) * 600, kOffset});
    EXPECT_FALSE(drawn.line.empty());
    EXPECT_EQ(drawn.marks.size(), count <= kMostChartMarks ? count : 0u);
    if (count > kMostChartMarks) {
      EXPECT_EQ(drawn.labels.size(), 1u);
    }
    EXPECT_NE(drawn.svg.find("class=\"label newest\""), std::string::npos) << count;
    EXPECT_NE(drawn.svg.find(">P" + std::to_string(count - 1) + "<"), std::string::npos) << count;
  }
  const Drawn few = Draw(Falls(6, 86400), {kNight + 6 * 86400, kOffset});
  EXPECT_EQ(few.labels.size(), 6u) << few.svg;
}

// No name is drawn over the line: each label's box (as the chart reckons a
// text's width) is clear of every horizontal and vertical piece of it.
TEST(StepChart, NamesKeepClearOfTheLine) {
  const Drawn drawn = Draw(Falls(12, 3600), {kNight + 12 * 3600, kOffset});
  struct Piece {
    double x1, y1, x2, y2;
  };
  std::vector<Piece> pieces;
  const std::regex step("M([0-9.]+) ([0-9.]+)H([0-9.]+)(V([0-9.]+))?");
  for (std::sregex_iterator it(drawn.line.begin(), drawn.line.end(), step), end; it != end; ++it) {
    const double x = std::stod((*it)[1]), y = std::stod((*it)[2]), to = std::stod((*it)[3]);
    pieces.push_back({x, y, to, y});
    if ((*it)[5].matched) pieces.push_back({to, y, to, std::stod((*it)[5])});
  }
  ASSERT_EQ(pieces.size(), 23u);
  const std::regex label("<text class=\"label[^\"]*\" x=\"([0-9.]+)\" y=\"([0-9.]+)\"( text-anchor=\"end\")?>([^<]*)<");
  int checked = 0;
  for (std::sregex_iterator it(drawn.svg.begin(), drawn.svg.end(), label), end; it != end; ++it, ++checked) {
    const double x = std::stod((*it)[1]), baseline = std::stod((*it)[2]);
    // Generous: a glyph at most a size wide.
    const double width = 14.0 * (*it)[4].length();
    const double left = (*it)[3].matched ? x - width : x, right = (*it)[3].matched ? x : x + width;
    const double top = baseline - 14, bottom = baseline + 3.5;
    for (const Piece& p : pieces) {
      const bool across = std::min(p.x1, p.x2) < right && left < std::max(p.x1, p.x2) &&
                          std::min(p.y1, p.y2) < bottom && top < std::max(p.y1, p.y2);
      const bool meets = std::min(p.x1, p.x2) <= right && left <= std::max(p.x1, p.x2) &&
                         std::min(p.y1, p.y2) <= bottom && top <= std::max(p.y1, p.y2);
      EXPECT_FALSE(across || meets) << (*it)[4] << " at " << x << "," << baseline;
    }
  }
  EXPECT_GT(checked, 0);
}

// Within two days the axis counts hours; over more, it gives the first and
// the last date.
TEST(StepChart, HoursWithinTwoDays) {
  const Drawn night = Draw(Falls(4, 1800), {kNight + 4 * 1800, kOffset});
  ASSERT_FALSE(night.ticks.empty());
  EXPECT_NE(std::find(night.ticks.begin(), night.ticks.end(), "2026-12-23 21:00"), night.ticks.end());
  EXPECT_NE(std::find(night.ticks.begin(), night.ticks.end(), "22:00"), night.ticks.end()) << night.svg;
  const Drawn week = Draw(Falls(4, 2 * 86400), {kNight + 7 * 86400, kOffset});
  EXPECT_NE(std::find(week.ticks.begin(), week.ticks.end(), "2026-12-23"), week.ticks.end());
  EXPECT_NE(std::find(week.ticks.begin(), week.ticks.end(), "2026-12-30"), week.ticks.end());
  for (const std::string& tick : week.ticks) EXPECT_EQ(tick.find(':'), std::string::npos) << tick;
}

// Steps saved by keepers in other time zones: the first label tells the
// first step's moment as the page does (with its offset where the page names
// offsets), and the hours after it count on in that step's offset, whatever
// the newest step's or the history's last offset; an axis of dates ends with
// the last moment's date in its own offset.
TEST(StepChart, AxisInTheOffsetOfItsFirstStep) {
  constexpr std::int32_t kTokyo = 9 * 3600, kNewYork = -5 * 3600;
  const struct {
    std::int32_t first_offset, second_offset;
    std::int64_t apart;  // from the first step to the second, and on to last
    std::int32_t last_offset;
    bool named;
    const char* first_tick;
    const char* later_tick;                // an hour clear of the first label, or the last date
    std::vector<std::string> wrong_ticks;  // the same moments in another offset: never drawn
  } cases[] = {
      {kOffset, kOffset, 43200, kOffset, false, "2026-12-23 21:00", "12:00", {}},
      // The night began in UTC and went on in Tokyo: the axis stays in UTC.
      {0, kTokyo, 43200, kTokyo, true, "2026-12-23 20:00\xC2\xA0UTC", "12:00", {"21:00", "2026-12-24 05:00"}},
      {kTokyo, 0, 43200, 0, true, "2026-12-24 05:00\xC2\xA0UTC+9", "00:00", {"15:00", "2026-12-23 20:00"}},
      // One step in the level's chart, a history gone on elsewhere.
      {kOffset, kOffset, 43200, kNewYork, false, "2026-12-23 21:00", "12:00", {"2026-12-23 15:00"}},
      // Dates: 2026-12-23 20:00 UTC is still the 23rd in New York (the 24th
      // in Tokyo), and a week on it is the 31st in Tokyo (the 30th there).
      {kNewYork, kTokyo, 302400, kTokyo, true, "2026-12-23", "2026-12-31", {"2026-12-24", "2026-12-30"}},
  };
  for (const auto& c : cases) {
    std::vector<ChartPoint> points = Falls(2, c.apart);
    points[0].moment.utc_offset = c.first_offset;
    points[1].moment.utc_offset = c.second_offset;
    const Drawn drawn = Draw(points, {kNight + 2 * c.apart, c.last_offset}, c.named);
    ASSERT_FALSE(drawn.ticks.empty()) << c.first_tick;
    // The value ticks come first, then the axis of moments.
    const auto first = std::find(drawn.ticks.begin(), drawn.ticks.end(), c.first_tick);
    EXPECT_NE(first, drawn.ticks.end()) << c.first_tick << "\n" << drawn.svg;
    EXPECT_NE(std::find(first, drawn.ticks.end(), c.later_tick), drawn.ticks.end()) << c.first_tick;
    for (const std::string& wrong : c.wrong_ticks)
      EXPECT_EQ(std::find(drawn.ticks.begin(), drawn.ticks.end(), wrong), drawn.ticks.end()) << wrong;
    EXPECT_EQ(first->find(MomentText(points[0].moment, c.named).substr(0, first->size())), 0u);
  }
}

TEST(MomentText, DateAndTimeOfDayInTheOffsetWritten) {
  EXPECT_EQ(MomentText({kNight, kOffset}), "2026-12-23 21:00");
  EXPECT_EQ(MomentText({kNight + 59, -5 * 3600}), "2026-12-23 15:00");
  EXPECT_EQ(MomentText({kNight + 3 * 3600, kOffset}), "2026-12-24 00:00");
  // Named, after a no-break space that keeps it with the time.
  const struct {
    std::int32_t offset;
    const char* text;
  } named[] = {{0, "2026-12-23 20:00\xC2\xA0UTC"},
               {kOffset, "2026-12-23 21:00\xC2\xA0UTC+1"},
               {19800, "2026-12-24 01:30\xC2\xA0UTC+5:30"},
               {-(3 * 3600 + 1800), "2026-12-23 16:30\xC2\xA0UTC-3:30"},
               {12 * 3600 + 2700, "2026-12-24 08:45\xC2\xA0UTC+12:45"}};
  for (const auto& c : named) EXPECT_EQ(MomentText({kNight, c.offset}, true), c.text) << c.offset;
}

// A page names the offsets where its moments were written in two or more.
TEST(OffsetsSeen, ManyWhereTwoOffsetsMeet) {
  const std::vector<std::vector<std::int32_t>> cases[2] = {{{}, {kOffset}, {0, 0, 0}},
                                                           {{0, 3600}, {3600, 3600, 0}}};
  for (const bool many : {false, true})
    for (const std::vector<std::int32_t>& offsets : cases[many]) {
      OffsetsSeen seen;
      for (const std::int32_t offset : offsets) seen.Add({kNight, offset});
      EXPECT_EQ(seen.Many(), many) << offsets.size();
    }
}

}  // namespace
}  // namespace varnatek
