// Every player side by side.
#include "site/site_pages_parts.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {

// The levels as rows and the players as columns, as the player view shows
// one player, for everyone at once; each level's best time is marked. The
// table scrolls in its own box, the levels' column kept in view.
std::string ComparePage(const Site& site) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, "All players", "",
            "Every player\xE2\x80\x99s time on every level of " + std::string(site.title) + ", side by side.");
  const SiteBook& book = site.book;
  if (site.paged_by_name.empty()) {
    html.Element("p", {{"class", "empty"}}, "No players yet.");
    return html.Finish();
  }
  html.Element("p", {{"class", "empty"}},
               "Every player\xE2\x80\x99s time on every level; the best time of a level in bold, marked "
               "\xE2\x80\x9C\xE2\x98\x85\xE2\x80\x9D.");
  html.Open("div",
            {{"class", "scroll"}, {"role", "region"}, {"aria-label", "All players"}, {"tabindex", "0"}});
  html.Open("table", {{"class", "compare"}});
  html.Open("thead").Open("tr");
  html.Element("th", {{"scope", "col"}, {"class", "text"}}, "Level");
  for (const int row : site.paged_by_name)
    html.Open("th", {{"scope", "col"}, {"class", "num"}})
        .Element("a", {{"href", site.PlayerLink(row, "")}}, site.names[row])
        .Close();
  html.Close().Close();
  html.Open("tbody");
  for (int level = 0; level < kLevelCount; ++level) {
    html.Open("tr");
    html.Open("th", {{"scope", "row"}})
        .Element("a", {{"href", site.LevelLink(level, "")}}, site.level_headings[level])
        .Close();
    const std::vector<RankedRow>& ranking = site.level_rankings[level];
    const std::uint32_t best = ranking.empty() ? 0 : ranking.front().time;
    for (const int row : site.paged_by_name) {
      const std::uint32_t time = book.book.TimeTable[row][level];
      if (time == 0)
        html.Empty("td", {{"class", "num"}});
      else if (time == best)
        html.Element("td", {{"class", "num best"}, {"title", "The best time"}}, ScriptTime(time));
      else
        html.Element("td", {{"class", "num"}}, ScriptTime(time));
    }
    html.Close();
  }
  for (int kind = 0; kind < kTotalKindCount; ++kind) {
    html.Open("tr", {{"class", "total"}});
    html.Element("th", {{"scope", "row"}}, kTotalHeadings[kind]);
    for (const int row : site.paged_by_name)
      NumberCell(html, ScriptTime(PenalisedSum(book.book.TimeTable[row], kTotalRanges[kind])));
    html.Close();
  }
  html.Close().Close();
  html.Close();
  html.Element("p", {{"class", "empty"}},
               "A level without a time counts " + ScriptTime(kMissingTimePenalty) + " in a total.");
  return html.Finish();
}

}  // namespace varnatek::pages
