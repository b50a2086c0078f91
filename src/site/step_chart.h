// A step chart in inline SVG: a value that is better the lower it is (a
// record, a player's average percentage of the records) over the moments of a
// history, each step marked and named.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "book/script_form.h"
#include "site/html_writer.h"

namespace varnatek {

// From its moment on, a value holds until the next point's moment. A value
// of 0 (none) leaves a gap. label names the point beside it (a holder's
// name, UTF-8); key is a shorter name for it (the step's number in the table
// beside the chart) drawn where the label finds no room; tip is the longer
// text shown on pointing at it.
struct ChartPoint {
  ScriptMoment moment;
  std::uint32_t value = 0;
  std::string label;
  std::string key;
  std::string tip;
};

struct ChartText {
  std::string title;  // names the chart for a screen reader
  // The text of a value at the axis: a time, a percentage.
  std::function<std::string(std::uint32_t)> value_text;
  // The axis names the offset it tells its hours in, as a page does whose
  // moments were written in more than one offset.
  bool offsets_named = false;
};

// Beyond this many steps the marks would run into each other, and the line
// alone shows the steps (with the newest one's label).
inline constexpr std::size_t kMostChartMarks = 40;
// A chart whose points lie within this span counts hours along its axis.
inline constexpr std::int64_t kHourAxisSpan = 48 * 3600;

// Draws the points (at least one, oldest first) from the first point's
// moment to last, a lower value lower. The axis tells the first point's
// moment as a page tells it, in the offset it was written with, and counts
// its hours in that same offset; an axis of dates ends with last's date in
// last's own offset. A text goes where it stays inside the chart, clear of
// every other text, the marks and the line, or is left out; the newest
// point's label is placed first.
void WriteStepChart(HtmlWriter& html, std::span<const ChartPoint> points, ScriptMoment last,
                    const ChartText& text);

// "2026-12-22 18:04": a moment's date and time of day in its own offset,
// which is named after it where offset_named ("2026-12-22 18:04 UTC+1", a
// no-break space before the offset).
std::string MomentText(ScriptMoment moment, bool offset_named = false);
// An offset as a page names it: "UTC", "UTC+1", "UTC-3:30".
std::string OffsetText(std::int32_t utc_offset);

// Whether the moments seen were written in more than one offset (keepers in
// two time zones): a page that shows such moments names each one's offset,
// so that moments in order read in order.
class OffsetsSeen {
 public:
  void Add(ScriptMoment moment) {
    if (!seen_) {
      seen_ = true;
      offset_ = moment.utc_offset;
    }
    many_ = many_ || moment.utc_offset != offset_;
  }
  bool Many() const { return many_; }

 private:
  bool seen_ = false, many_ = false;
  std::int32_t offset_ = 0;
};

}  // namespace varnatek
