// A step chart in inline SVG: a time (a record, a player's total) over the
// dates of a history, each step marked and named.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "site/html_writer.h"

namespace varnatek {

// From its moment on, a time holds until the next point's moment. A time of
// 0 (none) leaves a gap. label names the point in the chart (a holder's
// name, UTF-8), tip is the longer text shown on pointing at it, date the
// moment's date as the axis writes it.
struct ChartPoint {
  std::int64_t when = 0;
  std::uint32_t time = 0;
  std::string label;
  std::string tip;
  std::string date;
};

// Draws the points (at least one, oldest first) from the first point's
// moment to last (seconds since the epoch), with the dates and times at the
// axes; title names the chart for a screen reader. A label goes where it
// stays inside the chart and clear of every other text, or is left out.
void WriteStepChart(HtmlWriter& html, std::span<const ChartPoint> points, std::int64_t last,
                    const std::string& last_date, const std::string& title);

}  // namespace varnatek
