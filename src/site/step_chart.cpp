// Drawing a step chart.
#include "site/step_chart.h"

#include <algorithm>
#include <vector>

#include "book/script_form.h"

namespace varnatek {
namespace {

// The drawing's own units: a 360 x 200 box, drawn about as wide as a phone's
// page, so that its text keeps about its size there; the plot inside the
// margins, its left margin as wide as the time labels need.
constexpr double kWidth = 360;
constexpr double kHeight = 200;
constexpr double kRight = 350;
constexpr double kTop = 14;
constexpr double kBottom = 172;
// The sizes style.css gives the texts, in the drawing's units.
constexpr double kLabelSize = 14;
constexpr double kTickSize = 13;
// Beyond this many steps the marks would run into each other, and the line
// alone shows the steps.
constexpr std::size_t kMostMarks = 40;
// The room kept clear around a text.
constexpr double kGap = 3;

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

// How wide a text is drawn at a size, reckoned on the wide side of the
// sans-serif fonts: wide letters, capitals, the rest, and any character
// beyond ASCII (a glyph from wherever the browser finds one).
double TextWidth(std::string_view text, double size) {
  double ems = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // within a character
    if (byte >= 0x80)
      ems += 1.0;
    else if (c == 'M' || c == 'W' || c == 'm' || c == 'w' || c == '@' || c == '%')
      ems += 0.95;
    else if (c >= 'A' && c <= 'Z')
      ems += 0.75;
    else if (c == ' ' || c == '.' || c == ':' || c == ',' || c == 'i' || c == 'l' || c == 'j')
      ems += 0.35;
    else
      ems += 0.62;
  }
  return ems * size;
}

// The box a text takes: from its baseline up by its size and down by a
// quarter of it.
struct Box {
  double left, top, right, bottom;
  bool Meets(const Box& other) const {
    return left < other.right + kGap && other.left < right + kGap && top < other.bottom + kGap &&
           other.top < bottom + kGap;
  }
};

Box TextBox(double x, double baseline, double width, double size, bool from_left) {
  const double left = from_left ? x : x - width;
  return {left, baseline - size, left + width, baseline + size / 4};
}

void WriteText(HtmlWriter& html, const char* klass, double x, double baseline, bool from_left,
               const std::string& text) {
  if (from_left)
    html.Element("text", {{"class", klass}, {"x", Number(x)}, {"y", Number(baseline)}}, text);
  else
    html.Element("text",
                 {{"class", klass}, {"x", Number(x)}, {"y", Number(baseline)}, {"text-anchor", "end"}}, text);
}

}  // namespace

void WriteStepChart(HtmlWriter& html, std::span<const ChartPoint> points, std::int64_t last,
                    const std::string& last_date, const std::string& title) {
  if (points.empty()) return;
  std::uint32_t low = 0, high = 0;
  for (const ChartPoint& point : points) {
    if (point.time == 0) continue;
    low = low == 0 ? point.time : std::min(low, point.time);
    high = std::max(high, point.time);
  }
  const std::string high_text = ScriptTime(high), low_text = ScriptTime(low);
  const double left =
      std::max(TextWidth(high_text, kTickSize), low != high ? TextWidth(low_text, kTickSize) : 0) + 2 * kGap +
      2;
  const std::int64_t first = points.front().when;
  const double span = last > first ? static_cast<double>(last - first) : 1.0;
  const auto x_of = [&](std::int64_t when) {
    return left + (kRight - left) * std::clamp(static_cast<double>(when - first) / span, 0.0, 1.0);
  };
  // Faster is lower; a chart of one time draws it across the middle.
  const auto y_of = [&](std::uint32_t time) {
    if (high == low) return (kTop + kBottom) / 2.0;
    return kTop + (kBottom - kTop) * static_cast<double>(high - time) / static_cast<double>(high - low);
  };

  html.Open("svg", {{"class", "chart"},
                    {"viewBox", "0 0 " + Number(kWidth) + " " + Number(kHeight)},
                    {"role", "img"},
                    {"aria-label", title}});
  html.Element("title", title);
  html.Empty("path",
             {{"class", "axis"},
              {"d", "M" + Number(left) + " " + Number(kTop) + "V" + Number(kBottom) + "H" + Number(kRight)}});

  // The texts at the axes come first; the names then go where they meet none.
  std::vector<Box> taken;
  const auto tick = [&](double x, double baseline, bool from_left, const std::string& text) {
    WriteText(html, "tick", x, baseline, from_left, text);
    taken.push_back(TextBox(x, baseline, TextWidth(text, kTickSize), kTickSize, from_left));
  };
  tick(left - kGap - 1, y_of(high) + kTickSize / 3, false, high_text);
  if (low != high) tick(left - kGap - 1, y_of(low) + kTickSize / 3, false, low_text);
  const double date_line = kHeight - 8;
  tick(left, date_line, true, points.front().date);
  if (last_date != points.front().date &&
      !TextBox(kRight, date_line, TextWidth(last_date, kTickSize), kTickSize, false).Meets(taken.back()))
    tick(kRight, date_line, false, last_date);

  // The line: along each time to the next point's moment, then down or up.
  std::string path;
  double previous_x = left;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = std::max(previous_x, x_of(points[i].when));
    const double next_x = i + 1 < points.size() ? std::max(x, x_of(points[i + 1].when)) : kRight;
    previous_x = x;
    if (points[i].time == 0) continue;
    const double y = y_of(points[i].time);
    path += "M" + Number(x) + " " + Number(y) + "H" + Number(next_x);
    if (i + 1 < points.size() && points[i + 1].time != 0) path += "V" + Number(y_of(points[i + 1].time));
  }
  if (!path.empty()) html.Empty("path", {{"class", "line"}, {"d", path}});

  if (points.size() > kMostMarks) {
    html.Close();
    return;
  }
  previous_x = left;
  for (const ChartPoint& point : points) {
    const double x = std::max(previous_x, x_of(point.when));
    previous_x = x;
    if (point.time == 0) continue;
    const double y = y_of(point.time);
    html.Open("circle", {{"class", "step"}, {"cx", Number(x)}, {"cy", Number(y)}, {"r", "4"}});
    html.Element("title", point.tip);
    html.Close();
    if (point.label.empty()) continue;
    // Above the step or below it, reading away from it to the right or the
    // left: the first of these that stays inside the plot and meets nothing.
    const double width = TextWidth(point.label, kLabelSize);
    const struct {
      double dx, baseline;
      bool from_left;
    } places[] = {
        {6, y - 8, true}, {-6, y - 8, false}, {6, y + 8 + kLabelSize, true}, {-6, y + 8 + kLabelSize, false}};
    for (const auto& place : places) {
      const Box box = TextBox(x + place.dx, place.baseline, width, kLabelSize, place.from_left);
      if (box.left < left + kGap || box.right > kWidth - kGap || box.top < kGap ||
          box.bottom > kBottom - kGap)
        continue;
      if (std::any_of(taken.begin(), taken.end(), [&box](const Box& other) { return box.Meets(other); }))
        continue;
      WriteText(html, "label", x + place.dx, place.baseline, place.from_left, point.label);
      taken.push_back(box);
      break;
    }
  }
  html.Close();
}

}  // namespace varnatek
