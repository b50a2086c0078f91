// A player: where they stand, their improvements and their levels; and the
// page at a former name's address.
#include "site/site_pages_parts.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {

// A player's average percentage of the records over the levels they had a
// time on, in tenths, from the history's oldest entry on: at its start, after
// each save that bettered one of their times, and at its newest entry, with
// the records as they stood then. 0 where they had no time. Their times
// before the history are their times now with every improvement taken back.
std::vector<ChartPoint> AveragePercentagePoints(const Site& site, int row) {
  const RecordHistory& history = site.history;
  const std::vector<Improvement>& improvements = history.improvements[row];
  TimeRow times = site.book.book.TimeTable[row];
  for (auto it = improvements.rbegin(); it != improvements.rend(); ++it) times[it->level] = it->old_time;
  std::array<std::uint32_t, kLevelCount> records;
  std::array<std::size_t, kLevelCount> next_step{};
  for (int level = 0; level < kLevelCount; ++level) records[level] = history.start[level].time;
  const auto average_at = [&](std::int64_t when) -> std::uint32_t {
    double sum = 0;
    int played = 0;
    for (int level = 0; level < kLevelCount; ++level) {
      const std::vector<RecordStep>& steps = history.steps[level];
      while (next_step[level] < steps.size() && steps[next_step[level]].moment.when <= when)
        records[level] = steps[next_step[level]++].record.time;
      if (times[level] == 0 || records[level] == 0) continue;
      sum += 1000.0 * times[level] / records[level];
      ++played;
    }
    return played == 0 ? 0 : static_cast<std::uint32_t>(sum / played + 0.5);
  };
  std::vector<ChartPoint> points;
  const auto add = [&](HistoryMoment moment, std::uint32_t average) {
    if (points.empty() && average == 0) return;
    if (!points.empty() && points.back().value == average) return;
    // The tip's moment follows once the page knows how it tells its moments.
    points.push_back({moment, average, "", "",
                      average == 0 ? std::string("No time") : "Average " + TenthsPercentText(average)});
  };
  add(history.first, average_at(history.first.when));
  for (std::size_t i = 0; i < improvements.size(); ++i) {
    // The improvements of one save together.
    while (i + 1 < improvements.size() && improvements[i + 1].moment.when == improvements[i].moment.when) {
      times[improvements[i].level] = improvements[i].new_time;
      ++i;
    }
    times[improvements[i].level] = improvements[i].new_time;
    add(improvements[i].moment, average_at(improvements[i].moment.when));
  }
  if (!points.empty()) add(history.last, average_at(history.last.when));
  return points;
}

void WriteImprovements(HtmlWriter& html, const Site& site, int row) {
  const RecordHistory& history = site.history;
  const std::vector<Improvement>& improvements = history.improvements[row];
  html.Element("h2", "Newest improvements");
  if (improvements.empty()) {
    html.Open("p", {{"class", "empty"}});
    html.Text("None since ");
    WriteMoment(html, history.first);
    html.Text(".");
    html.Close();
    return;
  }
  std::vector<ChartPoint> points = AveragePercentagePoints(site, row);
  const auto listed_end = improvements.rbegin() + std::min(improvements.size(), kListedImprovementCount);
  OffsetsSeen offsets;
  for (const ChartPoint& point : points) offsets.Add(point.moment);
  for (auto it = improvements.rbegin(); it != listed_end; ++it) offsets.Add(it->moment);
  const bool offset_named = offsets.Many();
  for (ChartPoint& point : points) point.tip += ", " + MomentText(point.moment, offset_named);
  if (!points.empty()) {
    html.Open("figure");
    WriteStepChart(html, points, history.last,
                   {"The average percentage of the record of " + ShownName(site.book, row) +
                        " over the levels played, over time",
                    [](std::uint32_t tenths) { return TenthsPercentText(tenths); }, offset_named});
    html.Element("figcaption", "The average percentage of the record over the levels played; lower is better.");
    html.Close();
  }

  html.Open("table", {{"class", "history"}});
  HeaderRow(html, {{"When", false}, {"Level", false}, {"Time", true}, {"Was", true}});
  html.Open("tbody");
  for (auto it = improvements.rbegin(); it != listed_end; ++it) {
    html.Open("tr");
    MomentCell(html, it->moment, offset_named);
    html.Open("td")
        .Element("a", {{"href", site.LevelLink(it->level, "../")}}, site.level_headings[it->level])
        .Close();
    NumberCell(html, ScriptTime(it->new_time));
    NumberCell(html, ScriptTime(it->old_time));
    html.Close();
  }
  html.Close().Close();
  if (improvements.size() > kListedImprovementCount)
    html.Element("p", {{"class", "empty"}},
                 "The newest " + std::to_string(kListedImprovementCount) + " of " +
                     std::to_string(improvements.size()) + "; the chart shows them all.");
}

// Where a player stands, above the levels: the records held, the levels
// played, the average rank and percentage of the record over them.
void WritePlayerSummary(HtmlWriter& html, const Site& site, int row) {
  const SiteBook& book = site.book;
  const TimeRow& times = book.book.TimeTable[row];
  std::vector<int> held;
  int played[2] = {0, 0};
  long rank_sum = 0, ranked = 0, percent_sum = 0;
  for (int level = 0; level < kLevelCount; ++level) {
    if (times[level] == 0) continue;
    const std::vector<RankedRow>& ranking = book.levels[level];
    if (ranking.front().row == row) held.push_back(level);
    ++played[level >= kFirstOlpSlot];
    if (const std::optional<int>& rank = book.level_ranks[row][level]) {
      rank_sum += *rank;
      ++ranked;
    }
    percent_sum += Percentage(times[level], ranking.front().time);
  }
  html.Open("dl", {{"class", "summary"}});
  html.Element("dt", "Records held");
  html.Open("dd");
  html.Text(held.empty() ? "None" : std::to_string(held.size()) + ": ");
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (i > 0) html.Text(", ");
    html.Element("a", {{"href", site.LevelLink(held[i], "../")}}, site.level_headings[held[i]]);
  }
  html.Close();
  html.Element("dt", "Levels played");
  html.Element("dd", std::to_string(played[0]) + " of " + std::to_string(kFirstOlpSlot) + " internal, " +
                         std::to_string(played[1]) + " of " + std::to_string(kLevelCount - kFirstOlpSlot) +
                         " OLP");
  // A record row has no rank to average.
  if (!IsRecordRow(row)) {
    html.Element("dt", "Average rank");
    html.Element("dd", ranked == 0 ? "None" : TenthsText(rank_sum, ranked));
  }
  html.Element("dt", "Average percentage of the record");
  const long timed = played[0] + played[1];
  html.Element("dd", timed == 0 ? "None" : TenthsText(percent_sum, timed) + "%");
  html.Close();
}

std::string PlayerPage(const Site& site, int row) {
  const SiteBook& book = site.book;
  const std::uint8_t rating_mode = book.book.RatingMode;
  const TimeRow& times = book.book.TimeTable[row];
  HtmlWriter html(kLanguage);
  StartPage(html, site, ShownName(book, row), "../",
            "The times of " + site.names[row] + " in " + std::string(site.title) + " on every level.");
  if (IsRecordRow(row))
    html.Element("p", {{"class", "record-row"}},
                 "This is record row " + std::to_string(row + 1) +
                     " of the book, which holds a reference record on each level (such as a world "
                     "record typed in by hand) that the club\xE2\x80\x99s runs lower; it was named and "
                     "played as a player, and its page stays. It has no rank.");
  WritePlayerSummary(html, site, row);
  if (site.history.present) WriteImprovements(html, site, row);

  html.Element("h2", "Levels");
  html.Open("table", {{"class", "totals"}});
  HeaderRow(html, {{"Totals", false}, {"Time", true}, {"Rank", true}, {"Timed", false}});
  html.Open("tbody");
  for (int kind = 0; kind < kTotalKindCount; ++kind) {
    html.Open("tr");
    html.Element("th", {{"scope", "row"}}, kTotalHeadings[kind]);
    // As the player view's totals rows: a level without a time counts ten minutes.
    NumberCell(html, ScriptTime(PenalisedSum(times, kTotalRanges[kind])));
    NumberCell(html, RankText(RankOf(book.total_rankings[kind], row)));
    html.Element("td", TimedLevelsText(times, kTotalRanges[kind]));
    html.Close();
  }
  html.Close().Close();
  html.Element("p", {{"class", "empty"}},
               "A level without a time counts " + ScriptTime(kMissingTimePenalty) + " in a total.");

  // The levels played first, in their order; those without a time in one line below.
  std::vector<int> played, unplayed;
  for (int level = 0; level < kLevelCount; ++level) (times[level] == 0 ? unplayed : played).push_back(level);
  if (!played.empty()) {
    html.Open("table", {{"class", "player-levels"}});
    HeaderRow(html, {{"Level", false}, {"Time", true}, {"Rank", true}, {"Difference", true}});
    html.Open("tbody");
  }
  for (const int level : played) {
    const std::vector<RankedRow>& ranking = book.levels[level];
    const std::uint32_t best = ranking.empty() ? 0 : ranking.front().time;
    const ResultCell cell =
        FormatResultCell(times[level], best, static_cast<std::uint8_t>(level), rating_mode);
    html.Open("tr");
    html.Open("td")
        .Element("a", {{"href", site.LevelLink(level, "../")}}, site.level_headings[level])
        .Close();
    NumberCell(html, ScriptTime(times[level]));
    NumberCell(html, RankText(book.level_ranks[row][level]));
    DifferenceCell(html, cell, rating_mode, Trimmed(cell.difference));
    html.Close();
  }
  if (!played.empty()) html.Close().Close();
  if (!unplayed.empty()) {
    html.Open("p", {{"class", "unplayed"}});
    html.Text(unplayed.size() == kLevelCount ? "No time on any level: "
                                             : "No time on " + std::to_string(unplayed.size()) +
                                                   (unplayed.size() == 1 ? " level: " : " levels: "));
    for (std::size_t i = 0; i < unplayed.size(); ++i) {
      if (i > 0) html.Text(", ");
      html.Element("a", {{"href", site.LevelLink(unplayed[i], "../")}}, site.level_headings[unplayed[i]]);
    }
    html.Close();
  }
  WriteLegend(html, rating_mode);
  return html.Finish();
}


// The page at the address a player's former name had: it sends a browser on
// to the player's page now, and says where to anyone it does not.
std::string FormerNamePage(const Site& site, const FormerAddress& former) {
  const std::string target = site.book.slugs[former.row] + ".html";
  const std::string heading = ScriptName(former.name) + " is now " + site.names[former.row];
  HtmlWriter html(kLanguage);
  StartHead(html, heading + " \xE2\x80\x93 " + std::string(site.title), heading + ".");
  html.Void("meta", {{"http-equiv", "refresh"}, {"content", "0; url=" + target}});
  html.Void("link", {{"rel", "canonical"}, {"href", target}});
  html.Void("link", {{"rel", "stylesheet"}, {"href", std::string("../") + kSiteStyleSheet}});
  html.Close();
  html.Open("body").Open("main");
  html.Element("h1", heading);
  html.Open("p");
  html.Text("The page of " + ScriptName(former.name) + " is now the page of ");
  html.Element("a", {{"href", target}}, site.names[former.row]);
  html.Text(".");
  html.Close();
  return html.Finish();
}

}  // namespace varnatek::pages
