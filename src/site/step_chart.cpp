// Drawing a step chart.
#include "site/step_chart.h"

#include <algorithm>

#include "book/script_form.h"

namespace varnatek {
namespace {

// The drawing's own units: a 600 x 220 box, the plot inside its margins.
constexpr int kWidth = 600;
constexpr int kHeight = 220;
constexpr int kLeft = 80;
constexpr int kRight = 590;
constexpr int kTop = 12;
constexpr int kBottom = 190;
// Beyond this many steps the names would run into each other; the table
// beside the chart and each step's tip still name them. Beyond the second
// the marks would, and the line alone shows the steps.
constexpr std::size_t kMostLabels = 8;
constexpr std::size_t kMostMarks = 40;

// A coordinate to a tenth of a unit, which is finer than a screen shows;
// halves away from zero. (Rounded by hand: the one call of the maths library
// would make every start of the program load it.)
std::string Number(double value) {
  const double scaled = value * 10;
  const long tenths = static_cast<long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  const long whole = tenths / 10;
  const long tenth = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
  return (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + static_cast<char>('0' + tenth);
}

}  // namespace

void WriteStepChart(HtmlWriter& html, std::span<const ChartPoint> points, std::int64_t first,
                    std::int64_t last, const std::string& first_date, const std::string& last_date,
                    const std::string& title) {
  std::uint32_t low = 0, high = 0;
  for (const ChartPoint& point : points) {
    if (point.time == 0) continue;
    low = low == 0 ? point.time : std::min(low, point.time);
    high = std::max(high, point.time);
  }
  const double span = last > first ? static_cast<double>(last - first) : 1.0;
  const auto x_of = [&](std::int64_t when) {
    return kLeft + (kRight - kLeft) * std::clamp(static_cast<double>(when - first) / span, 0.0, 1.0);
  };
  // Faster is lower; a chart of one time draws it across the middle.
  const auto y_of = [&](std::uint32_t time) {
    if (high == low) return (kTop + kBottom) / 2.0;
    return kTop + (kBottom - kTop) * static_cast<double>(high - time) / static_cast<double>(high - low);
  };

  html.Open("svg", {{"class", "chart"},
                    {"viewBox", "0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight)},
                    {"role", "img"},
                    {"aria-label", title}});
  html.Element("title", title);
  html.Empty("path", {{"class", "axis"},
                      {"d", "M" + std::to_string(kLeft) + " " + std::to_string(kTop) + "V" +
                                std::to_string(kBottom) + "H" + std::to_string(kRight)}});
  html.Element("text",
               {{"class", "tick"},
                {"x", std::to_string(kLeft - 6)},
                {"y", Number(y_of(high) + 4)},
                {"text-anchor", "end"}},
               ScriptTime(high));
  if (low != high)
    html.Element("text",
                 {{"class", "tick"},
                  {"x", std::to_string(kLeft - 6)},
                  {"y", Number(y_of(low) + 4)},
                  {"text-anchor", "end"}},
                 ScriptTime(low));
  html.Element("text", {{"class", "tick"}, {"x", std::to_string(kLeft)}, {"y", std::to_string(kHeight - 8)}},
               first_date);
  html.Element("text",
               {{"class", "tick"},
                {"x", std::to_string(kRight)},
                {"y", std::to_string(kHeight - 8)},
                {"text-anchor", "end"}},
               last_date);

  // The line: along each time to the next point's moment, then down or up.
  std::string path;
  double previous_x = kLeft;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = std::max(previous_x, x_of(points[i].when));
    const double next_x =
        i + 1 < points.size() ? std::max(x, x_of(points[i + 1].when)) : static_cast<double>(kRight);
    previous_x = x;
    if (points[i].time == 0) continue;
    const double y = y_of(points[i].time);
    path += "M" + Number(x) + " " + Number(y) + "H" + Number(next_x);
    if (i + 1 < points.size() && points[i + 1].time != 0) path += "V" + Number(y_of(points[i + 1].time));
  }
  if (!path.empty()) html.Empty("path", {{"class", "line"}, {"d", path}});

  const bool labelled = points.size() <= kMostLabels;
  previous_x = kLeft;
  for (const ChartPoint& point : points) {
    if (points.size() > kMostMarks) break;
    const double x = std::max(previous_x, x_of(point.when));
    previous_x = x;
    if (point.time == 0) continue;
    const double y = y_of(point.time);
    html.Open("circle", {{"class", "step"}, {"cx", Number(x)}, {"cy", Number(y)}, {"r", "4"}});
    html.Element("title", point.tip);
    html.Close();
    if (labelled && !point.label.empty()) {
      // Names left of the middle read to the right of their step, the others to its left.
      const bool left_half = x < (kLeft + kRight) / 2.0;
      // Above the step, or below it where the plot's top leaves no room.
      const double label_y = y - kTop < 20 ? y + 20 : y - 8;
      html.Element("text",
                   {{"class", "label"},
                    {"x", Number(left_half ? x + 6 : x - 6)},
                    {"y", Number(label_y)},
                    {"text-anchor", left_half ? "start" : "end"}},
                   point.label);
    }
  }
  html.Close();
}

}  // namespace varnatek
