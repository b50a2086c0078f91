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
constexpr double kMarkRadius = 4;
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
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // within a character
    if (text.compare(i, 2, "\xC2\xA0") == 0)
      ems += 0.35;  // a no-break space
    else if (byte >= 0x80)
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

// Where a text stands from its x: its start, its middle or its end.
enum class Anchor { kStart, kMiddle, kEnd };

Box TextBox(double x, double baseline, double width, double size, Anchor anchor) {
  const double left = anchor == Anchor::kStart ? x : anchor == Anchor::kMiddle ? x - width / 2 : x - width;
  return {left, baseline - size, left + width, baseline + size / 4};
}

void WriteText(HtmlWriter& html, const char* klass, double x, double baseline, Anchor anchor,
               const std::string& text) {
  if (anchor == Anchor::kStart)
    html.Element("text", {{"class", klass}, {"x", Number(x)}, {"y", Number(baseline)}}, text);
  else
    html.Element("text",
                 {{"class", klass},
                  {"x", Number(x)},
                  {"y", Number(baseline)},
                  {"text-anchor", anchor == Anchor::kMiddle ? "middle" : "end"}},
                 text);
}

}  // namespace

std::string OffsetText(std::int32_t utc_offset) {
  if (utc_offset == 0) return "UTC";
  const std::int32_t minutes = (utc_offset < 0 ? -utc_offset : utc_offset) / 60;
  std::string text = std::string("UTC") + (utc_offset < 0 ? "-" : "+") + std::to_string(minutes / 60);
  if (minutes % 60 != 0) text += (minutes % 60 < 10 ? ":0" : ":") + std::to_string(minutes % 60);
  return text;
}

std::string MomentText(ScriptMoment moment, bool offset_named) {
  // "2026-12-22T18:04:11+01:00", or with the thousandths after the seconds.
  const std::string when = ScriptWhen(moment.when, moment.utc_offset);
  std::string text = when.substr(0, 10) + " " + when.substr(11, 5);
  // The no-break space keeps the offset with its time.
  if (offset_named) text += "\xC2\xA0" + OffsetText(moment.utc_offset);
  return text;
}

void WriteStepChart(HtmlWriter& html, std::span<const ChartPoint> points, ScriptMoment last,
                    const ChartText& text) {
  if (points.empty()) return;
  std::uint32_t low = 0, high = 0;
  for (const ChartPoint& point : points) {
    if (point.value == 0) continue;
    low = low == 0 ? point.value : std::min(low, point.value);
    high = std::max(high, point.value);
  }
  const std::string high_text = text.value_text(high), low_text = text.value_text(low);
  const double left =
      std::max(TextWidth(high_text, kTickSize), low != high ? TextWidth(low_text, kTickSize) : 0) + 2 * kGap +
      2;
  const std::int64_t first = points.front().moment.when;
  const double span = last.when > first ? static_cast<double>(last.when - first) : 1.0;
  const auto x_of = [&](std::int64_t when) {
    return left + (kRight - left) * std::clamp(static_cast<double>(when - first) / span, 0.0, 1.0);
  };
  // Lower is better and drawn lower; a chart of one value draws it across the middle.
  const auto y_of = [&](std::uint32_t value) {
    // Room is kept above the highest and below the lowest value for a name.
    const double top = kTop + kLabelSize / 2, bottom = kBottom - 2 * kLabelSize;
    if (high == low) return (top + bottom) / 2.0;
    return top + (bottom - top) * static_cast<double>(high - value) / static_cast<double>(high - low);
  };

  html.Open("svg", {{"class", "chart"},
                    {"viewBox", "0 0 " + Number(kWidth) + " " + Number(kHeight)},
                    {"role", "img"},
                    {"aria-label", text.title}});
  html.Element("title", text.title);
  html.Empty("path",
             {{"class", "axis"},
              {"d", "M" + Number(left) + " " + Number(kTop) + "V" + Number(kBottom) + "H" + Number(kRight)}});

  // The texts at the axes come first; the names then go where they meet none.
  std::vector<Box> taken;
  const auto fits = [&](const Box& box) {
    return std::none_of(taken.begin(), taken.end(), [&box](const Box& other) { return box.Meets(other); });
  };
  const auto tick = [&](double x, double baseline, Anchor anchor, const std::string& tick_text) {
    const Box box = TextBox(x, baseline, TextWidth(tick_text, kTickSize), kTickSize, anchor);
    if (box.left < 0 || box.right > kWidth || !fits(box)) return false;
    WriteText(html, "tick", x, baseline, anchor, tick_text);
    taken.push_back(box);
    return true;
  };
  tick(left - kGap - 1, y_of(high) + kTickSize / 3, Anchor::kEnd, high_text);
  if (low != high) tick(left - kGap - 1, y_of(low) + kTickSize / 3, Anchor::kEnd, low_text);
  const double date_line = kHeight - 8;
  // The first label stands at the first point and tells its moment as the
  // page beside the chart does; the hours after it are counted in that
  // point's offset, so that the axis reads in one offset throughout.
  const ScriptMoment start = points.front().moment;
  const std::int32_t offset = start.utc_offset;
  if (last.when - first <= kHourAxisSpan) {
    // Within two days the axis counts hours: the first moment in full, then
    // every whole hour of a step that leaves room between the labels.
    tick(left, date_line, Anchor::kStart, MomentText(start, text.offsets_named));
    const std::int64_t local_first = first + offset;
    for (const std::int64_t hours : {1, 2, 3, 6, 12, 24}) {
      const std::int64_t step = hours * 3600;
      if ((last.when - first) / step > 5) continue;
      for (std::int64_t local = (local_first / step + 1) * step; local - offset <= last.when; local += step) {
        const double x = x_of(local - offset);
        const std::string hour = MomentText({local - offset, offset}).substr(11);
        if (tick(x, date_line, Anchor::kMiddle, hour))
          html.Empty("path", {{"class", "axis"},
                              {"d", "M" + Number(x) + " " + Number(kBottom) + "v4"}});
      }
      break;
    }
  } else {
    // Each end's date is the date its moment has where it was written.
    const std::string first_date = MomentText(start).substr(0, 10);
    tick(left, date_line, Anchor::kStart, first_date);
    const std::string last_date = MomentText(last).substr(0, 10);
    if (last_date != first_date) tick(kRight, date_line, Anchor::kEnd, last_date);
  }

  // The line: along each value to the next point's moment, then down or up;
  // each of its pieces is kept clear of the names.
  std::vector<double> xs(points.size());
  double previous_x = left;
  for (std::size_t i = 0; i < points.size(); ++i)
    previous_x = xs[i] = std::max(previous_x, x_of(points[i].moment.when));
  std::string path;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].value == 0) continue;
    const double x = xs[i];
    const double next_x = i + 1 < points.size() ? xs[i + 1] : kRight;
    const double y = y_of(points[i].value);
    path += "M" + Number(x) + " " + Number(y) + "H" + Number(next_x);
    taken.push_back({x, y, next_x, y});
    if (i + 1 < points.size() && points[i + 1].value != 0) {
      const double next_y = y_of(points[i + 1].value);
      path += "V" + Number(next_y);
      taken.push_back({next_x, std::min(y, next_y), next_x, std::max(y, next_y)});
    }
  }
  if (!path.empty()) html.Empty("path", {{"class", "line"}, {"d", path}});

  const bool marked = points.size() <= kMostChartMarks;
  std::size_t newest = points.size();
  for (std::size_t i = points.size(); i-- > 0;)
    if (points[i].value != 0) {
      newest = i;
      break;
    }
  if (marked)
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].value == 0) continue;
      const double x = xs[i], y = y_of(points[i].value);
      html.Open("circle", {{"class", "step"}, {"cx", Number(x)}, {"cy", Number(y)}, {"r", "4"}});
      html.Element("title", points[i].tip);
      html.Close();
      taken.push_back({x - kMarkRadius, y - kMarkRadius, x + kMarkRadius, y + kMarkRadius});
    }

  // Above the step or below it, reading away from it to the right or the
  // left: the first of these that stays inside the plot and meets nothing;
  // the label first, then the key. The newest point goes first.
  const auto name_point = [&](std::size_t i) {
    const ChartPoint& point = points[i];
    const double x = xs[i], y = y_of(point.value);
    for (const std::string* name : {&point.label, &point.key}) {
      if (name->empty()) continue;
      const double width = TextWidth(*name, kLabelSize);
      const struct {
        double dx, baseline;
        Anchor anchor;
      } places[] = {{7, y - 7, Anchor::kStart},
                    {-7, y - 7, Anchor::kEnd},
                    {7, y + 7 + kLabelSize, Anchor::kStart},
                    {-7, y + 7 + kLabelSize, Anchor::kEnd}};
      for (const auto& place : places) {
        const Box box = TextBox(x + place.dx, place.baseline, width, kLabelSize, place.anchor);
        if (box.left < left + kGap || box.right > kWidth - kGap || box.top < kGap ||
            box.bottom > kBottom - kGap || !fits(box))
          continue;
        WriteText(html, i == newest ? "label newest" : "label", x + place.dx, place.baseline, place.anchor,
                  *name);
        taken.push_back(box);
        return;
      }
    }
  };
  if (newest < points.size()) name_point(newest);
  if (marked)
    for (std::size_t i = 0; i < points.size(); ++i)
      if (i != newest && points[i].value != 0) name_point(i);
  html.Close();
}

}  // namespace varnatek
