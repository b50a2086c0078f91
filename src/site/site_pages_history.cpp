// Every record fall, newest first.
#include "site/site_pages_parts.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {

std::string HistoryPage(const Site& site) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, "Record history", "",
            "Every fall of a record in " + std::string(site.title) + ", the newest first.");
  const std::vector<RecordFall> falls = RecordFalls(site.history);
  if (falls.empty()) {
    html.Element("p", {{"class", "empty"}}, "No record has fallen yet.");
    return html.Finish();
  }
  const std::size_t listed = std::min(falls.size(), kListedFallCount);
  html.Element("p", {{"class", "empty"}},
               listed < falls.size()
                   ? "The newest " + std::to_string(listed) + " of " + std::to_string(falls.size()) +
                         " record falls; each level\xE2\x80\x99s page lists all of its own."
                   : "Every record fall, the newest first.");
  OffsetsSeen offsets;
  for (std::size_t i = 0; i < listed; ++i) offsets.Add(falls[i].step->moment);
  html.Open("table", {{"class", "history falls"}});
  HeaderRow(html, {{"When", false}, {"Level", false}, {"Record", true}, {"Held by", false}, {"Was", false}});
  html.Open("tbody");
  for (std::size_t i = 0; i < listed; ++i) {
    const RecordStep& step = *falls[i].step;
    const int level = falls[i].level;
    html.Open("tr");
    MomentCell(html, step.moment, offsets.Many());
    html.Open("td").Element("a", {{"href", site.LevelLink(level, "")}}, site.level_headings[level]).Close();
    // The record links to the holder's place in the level's ranking, where
    // the holder still has one.
    const std::string anchor = HolderAnchor(site.book, site.paged, level, step.row);
    if (!anchor.empty())
      html.Open("td", {{"class", "num"}})
          .Element("a", {{"href", site.LevelLink(level, "") + anchor}}, ScriptTime(step.record.time))
          .Close();
    else
      NumberCell(html, ScriptTime(step.record.time));
    HolderCell(html, site, step.record.holder, step.row, "");
    WasCell(html, step);
    html.Close();
  }
  html.Close().Close();
  return html.Finish();
}

}  // namespace varnatek::pages
