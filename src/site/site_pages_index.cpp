// The index: the newest records, the totals, the levels and the players.
#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/site_pages_parts.h"
#include "site/step_chart.h"

namespace varnatek::pages {

std::vector<RecordFall> NewestRecords(const RecordHistory& history) {
  std::vector<RecordFall> records = RecordFalls(history);
  if (records.size() > kNewestRecordCount) records.resize(kNewestRecordCount);
  return records;
}

void WriteNewestRecords(HtmlWriter& html, const Site& site) {
  const std::vector<RecordFall> records = NewestRecords(site.history);
  OffsetsSeen offsets;
  offsets.Add(site.history.last);
  for (const RecordFall& record : records) offsets.Add(record.step->moment);
  html.Open("p", {{"class", "updated"}});
  html.Text("Last change: ");
  WriteMoment(html, site.history.last, offsets.Many());
  html.Close();
  if (records.empty()) return;
  html.Element("h2", {{"id", "records"}}, "Newest records");
  html.Open("ul", {{"class", "records"}});
  for (const RecordFall& record : records) {
    const RecordStep& step = *record.step;
    html.Open("li");
    html.Element("a", {{"href", site.LevelLink(record.level, "")}}, site.level_headings[record.level]);
    std::string text = ": " + ScriptName(step.record.holder) + " " + ScriptTime(step.record.time);
    text += step.was.time == 0 ? ", the first time"
                               : ", was " + ScriptTime(step.was.time) + " by " + ScriptName(step.was.holder);
    html.Text(text + ", ");
    html.Open("span", {{"class", "date"}});
    WriteMoment(html, step.moment, offsets.Many());
    html.Close();
    html.Close();
  }
  html.Close();
}

// The levels in two columns on a wide screen: the internal ones and the OLP.
void WriteLevelTables(HtmlWriter& html, const Site& site) {
  html.Element("h2", {{"id", "levels"}}, "Levels");
  html.Open("div", {{"class", "columns"}});
  for (const auto& [heading, range] :
       {std::pair("Internal", kInternalLevels), std::pair("OLP", kOlpLevels)}) {
    html.Open("section");
    html.Element("h3", heading);
    std::vector<int> played, unplayed;
    for (int level = range.first; level < range.end; ++level)
      (site.book.levels[level].empty() ? unplayed : played).push_back(level);
    if (!played.empty()) {
      html.Open("table", {{"class", "levels"}});
      HeaderRow(html, {{"Level", false}, {"Best", true}, {"Held by", false}});
      html.Open("tbody");
      for (const int level : played) {
        const std::vector<RankedRow>& ranking = site.book.levels[level];
        html.Open("tr");
        html.Open("td")
            .Element("a", {{"href", site.LevelLink(level, "")}}, site.level_headings[level])
            .Close();
        NumberCell(html, ScriptTime(ranking.front().time));
        // Every holder of a tied record, in the order they set the time.
        html.Open("td", {{"class", "name holders"}});
        for (std::size_t i = 0; i < ranking.size() && ranking[i].time == ranking.front().time; ++i) {
          if (i > 0) html.Text(", ");
          const int row = ranking[i].row;
          if (site.paged[row])
            html.Element("a", {{"href", site.PlayerLink(row, "")}}, site.names[row]);
          else
            html.Element("span", {{"class", "unnamed"}}, site.names[row]);
        }
        html.Close();
        html.Close();
      }
      html.Close().Close();
    }
    // The levels nobody has a time on, in one line.
    if (!unplayed.empty()) {
      html.Open("p", {{"class", "unplayed"}});
      html.Text(std::to_string(unplayed.size()) + (unplayed.size() == 1 ? " level" : " levels") +
                " without a time: ");
      for (std::size_t i = 0; i < unplayed.size(); ++i) {
        if (i > 0) html.Text(", ");
        html.Element("a", {{"href", site.LevelLink(unplayed[i], "")}}, site.level_headings[unplayed[i]]);
      }
      html.Close();
    }
    html.Close();
  }
  html.Close();
}

std::string IndexPage(const Site& site) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, std::string(site.title), "",
            "The best times of " + std::string(site.title) +
                ": the newest records, the totals, every level and every player.");
  // A line of the page's sections.
  html.Open("nav", {{"class", "sections"}, {"aria-label", "Sections"}});
  if (site.history.present) {
    html.Element("a", {{"href", "#records"}}, "Newest records");
    html.Element("a", {{"href", kSiteHistoryPage}}, "Record history");
  }
  html.Element("a", {{"href", "#totals"}}, "Totals");
  html.Element("a", {{"href", "#levels"}}, "Levels");
  html.Element("a", {{"href", "#players"}}, "Players");
  html.Element("a", {{"href", kSiteComparePage}}, "All players side by side");
  html.Close();
  if (site.history.present) WriteNewestRecords(html, site);
  html.Element("h2", {{"id", "totals"}}, "Totals");
  html.Element("p", {{"class", "empty"}},
               "The sum of a player\xE2\x80\x99s times, in which a level without a time counts " +
                   ScriptTime(kMissingTimePenalty) + ".");
  html.Open("div", {{"class", "columns"}});
  for (int kind = 0; kind < kTotalKindCount; ++kind) {
    html.Open("section");
    html.Element("h3", kTotalHeadings[kind]);
    WriteRanking(html, site, site.total_rankings[kind], TotalLevelIndex(static_cast<TotalKind>(kind)), false,
                 "Total", "", kTotalRanges[kind]);
    html.Close();
  }
  html.Close();
  WriteLegend(html, site.book.book.RatingMode);
  WriteLevelTables(html, site);
  html.Element("h2", {{"id", "players"}}, "Players");
  html.Open("ul", {{"class", "players"}});
  for (const int row : site.paged_by_name)
    html.Open("li").Element("a", {{"href", site.PlayerLink(row, "")}}, site.names[row]).Close();
  html.Close();
  return html.Finish();
}

}  // namespace varnatek::pages
