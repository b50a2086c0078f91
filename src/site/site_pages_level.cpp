// A level: its ranking and its record history.
#include "site/site_pages_parts.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {

// The level's records from the first one on: the one at the oldest entry
// where there was one, then every step; a step to none (the level's last
// time emptied) is a gap in the chart and no record in the table.
std::vector<RecordStep> RecordSteps(const RecordHistory& history, int level) {
  std::vector<RecordStep> steps;
  if (history.start[level].time != 0)
    steps.push_back({history.first, history.start[level], {}, history.start_rows[level], -1});
  for (const RecordStep& step : history.steps[level])
    if (!steps.empty() || step.record.time != 0) steps.push_back(step);
  return steps;
}

// The page's moments are its record steps': offset_named where they were
// written in more than one offset.
void WriteRecordHistory(HtmlWriter& html, const Site& site, int level, const std::vector<RecordStep>& steps,
                        bool offset_named) {
  const RecordHistory& history = site.history;
  html.Element("h2", "Record history");
  if (steps.empty()) {
    html.Element("p", {{"class", "empty"}}, "No record yet: no one has a time on this level.");
    return;
  }
  // Each record is numbered in the table, and named in the chart by its
  // holder beside its point, or by its number where the name finds no room.
  std::vector<ChartPoint> points;
  int number = 0;
  for (const RecordStep& step : steps) {
    const bool record = step.record.time != 0;
    points.push_back(
        {step.moment, step.record.time, record ? ScriptName(step.record.holder) : "",
         record ? std::to_string(++number) : "",
         (record ? RecordText(step.record) : "Removed") + ", " + MomentText(step.moment, offset_named)});
  }
  if (points.back().value != 0) points.back().label += " " + ScriptTime(points.back().value);
  html.Open("figure");
  WriteStepChart(html, points, history.last,
                 {"The record of " + ScriptLevel(level) + " over time",
                  [](std::uint32_t time) { return ScriptTime(time); }, offset_named});
  html.Element("figcaption",
               "Each record is named beside its point, or by its number in the table below; the newest with "
               "its time.");
  html.Close();

  html.Open("table", {{"class", "history falls"}});
  HeaderRow(html, {{"#", true}, {"When", false}, {"Record", true}, {"Held by", false}, {"Was", false}});
  html.Open("tbody");
  number = 0;
  for (const RecordStep& step : steps) {
    // A record taken away (its time emptied or made slower) is told as that.
    const bool removed = step.record.time == 0 || (step.was.time != 0 && step.record.time > step.was.time);
    html.Open("tr", {{"class", removed ? "removed" : "fall"}});
    NumberCell(html, step.record.time == 0 ? "" : std::to_string(++number));
    MomentCell(html, step.moment, offset_named);
    if (step.record.time == 0) {
      html.Element("td", {{"class", "note"}, {"colspan", "2"}}, "Removed: no one has a time");
    } else {
      NumberCell(html, ScriptTime(step.record.time));
      HolderCell(html, site, step.record.holder, step.row, "../");
    }
    if (removed && step.was.time != 0)
      html.Element("td", RecordText(step.was) + ", removed");
    else
      WasCell(html, step);
    html.Close();
  }
  html.Close().Close();
}

// The step that took a level's last time away, where its record was removed
// and no time came since.
const RecordStep* RemovedRecord(const RecordHistory& history, int level) {
  const std::vector<RecordStep>& steps = history.steps[level];
  if (steps.empty() || steps.back().record.time != 0 || steps.back().was.time == 0) return nullptr;
  return &steps.back();
}

std::string LevelPage(const Site& site, int level) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, site.level_headings[level], "../",
            "The ranking of " + site.level_headings[level] + " in " + std::string(site.title) +
                (site.history.present ? ", and its record over time." : "."));
  html.Open("nav", {{"class", "pager"}, {"aria-label", "Levels"}});
  if (level > 0)
    html.Element("a", {{"href", site.LevelLink(level - 1, "../")}, {"rel", "prev"}},
                 "\xE2\x86\x90 " + site.level_headings[level - 1]);
  html.Element("a", {{"href", std::string("../") + kSiteIndexPage + "#levels"}}, "All levels");
  if (level + 1 < kLevelCount)
    html.Element("a", {{"href", site.LevelLink(level + 1, "../")}, {"rel", "next"}},
                 site.level_headings[level + 1] + " \xE2\x86\x92");
  html.Close();
  // The record rows hold the book's reference records (such as a world
  // record typed in), which the club's runs lower: a line of their own.
  std::vector<const RankedRow*> records;
  for (const RankedRow& line : site.book.levels[level])
    if (IsRecordRow(line.row)) records.push_back(&line);
  if (!records.empty()) {
    html.Open("p", {{"class", "record-rows"}});
    html.Text(records.size() == 1 ? "Record row: " : "Record rows: ");
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i > 0) html.Text("; ");
      const int row = records[i]->row;
      // Its place keeps the anchor a player's row would have.
      if (site.paged[row])
        html.Element("a", {{"href", site.PlayerLink(row, "../")}, {"id", site.book.slugs[row]}},
                     site.names[row]);
      else
        html.Element("span", {{"class", "record-name"}}, site.names[row]);
      html.Text(" " + ScriptTime(records[i]->time));
    }
    html.Text(".");
    html.Close();
  }
  WriteRanking(html, site, site.level_rankings[level], static_cast<std::uint8_t>(level), true, "Time", "../");
  const std::vector<RecordStep> steps =
      site.history.present ? RecordSteps(site.history, level) : std::vector<RecordStep>{};
  OffsetsSeen offsets;
  for (const RecordStep& step : steps) offsets.Add(step.moment);
  if (const RecordStep* removed = site.history.present ? RemovedRecord(site.history, level) : nullptr) {
    html.Open("p", {{"class", "removed"}});
    html.Text("The record, " + RecordText(removed->was) + ", was removed on ");
    WriteMoment(html, removed->moment, offsets.Many());
    html.Text(".");
    html.Close();
  }
  WriteLegend(html, site.book.book.RatingMode);
  if (site.history.present) WriteRecordHistory(html, site, level, steps, offsets.Many());
  return html.Finish();
}

}  // namespace varnatek::pages
