// The index: the newest records, the totals, the levels and the players.
#include "site/site_pages_parts.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {


std::vector<RecordFall> NewestRecords(const RecordHistory& history) {
  std::vector<RecordFall> records = RecordFalls(history);
  if (records.size() > kNewestRecordCount) records.resize(kNewestRecordCount);
  return records;
}

void WriteNewestRecords(HtmlWriter& html, const Site& site) {
  html.Open("p", {{"class", "updated"}});
  html.Text("Last change: ");
  WriteMoment(html, site.history.last);
  html.Close();
  const std::vector<RecordFall> records = NewestRecords(site.history);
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
    WriteMoment(html, step.moment);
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
    html.Open("table", {{"class", "levels"}});
    HeaderRow(html, {{"Level", false}, {"Best", true}, {"Held by", false}});
    html.Open("tbody");
    for (int level = range.first; level < range.end; ++level) {
      html.Open("tr");
      html.Open("td").Element("a", {{"href", site.LevelLink(level, "")}}, site.level_headings[level]).Close();
      const std::vector<RankedRow>& ranking = site.book.levels[level];
      if (ranking.empty()) {
        NumberCell(html, ScriptTime(0));
        html.Empty("td", {{"class", "name"}});
      } else {
        NumberCell(html, ScriptTime(ranking.front().time));
        PlayerCell(html, site, ranking.front().row, "");
      }
      html.Close();
    }
    html.Close().Close();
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
    WriteRanking(html, site, site.book.total_rankings[kind], TotalLevelIndex(static_cast<TotalKind>(kind)),
                 false, "Total", "", kTotalRanges[kind]);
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
