// Every player side by side.
#include "site/site_pages_parts.h"

#include <algorithm>
#include <span>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {

namespace {

// The players a printed table holds side by side, so that its columns fit a
// page (a time is at most "10:00:00.00" wide, a name 15 characters).
constexpr std::size_t kPrintedColumns = 6;

// The levels as rows and the given players as columns, and the totals last.
void WriteCompareTable(HtmlWriter& html, const Site& site, std::span<const int> rows, const char* klass) {
  const SiteBook& book = site.book;
  html.Open("table", {{"class", klass}});
  html.Open("thead").Open("tr");
  html.Element("th", {{"scope", "col"}, {"class", "text"}}, "Level");
  for (const int row : rows)
    html.Open("th", {{"scope", "col"}, {"class", "num"}})
        .Element("a", {{"href", site.PlayerLink(row, "")}, {"title", site.names[row]}}, site.names[row])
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
    for (const int row : rows) {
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
    for (const int row : rows)
      NumberCell(html, ScriptTime(PenalisedSum(book.book.TimeTable[row], kTotalRanges[kind])));
    html.Close();
  }
  html.Close().Close();
}

}  // namespace

// The levels as rows and the players as columns, as the player view shows
// one player, for everyone at once; each level's best time is marked. On a
// screen the table scrolls in its own box, its header row and the levels'
// column kept in view, and comes to rest on whole cells; on paper the
// players come in tables of a few columns each, one below the other.
std::string ComparePage(const Site& site) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, "All players", "",
            "Every player\xE2\x80\x99s time on every level of " + std::string(site.title) + ", side by side.");
  if (site.paged_by_name.empty()) {
    html.Element("p", {{"class", "empty"}}, "No players yet.");
    return html.Finish();
  }
  html.Element("p", {{"class", "empty"}},
               "Every player\xE2\x80\x99s time on every level; the best time of a level in bold, marked "
               "\xE2\x80\x9C\xE2\x98\x85\xE2\x80\x9D.");
  html.Open("div",
            {{"class", "scroll"}, {"role", "region"}, {"aria-label", "All players"}, {"tabindex", "0"}});
  WriteCompareTable(html, site, site.paged_by_name, "compare");
  html.Close();
  const std::span<const int> all(site.paged_by_name);
  for (std::size_t first = 0; first < all.size(); first += kPrintedColumns)
    WriteCompareTable(html, site, all.subspan(first, std::min(kPrintedColumns, all.size() - first)),
                      "compare printed");
  html.Element("p", {{"class", "empty"}},
               "A level without a time counts " + ScriptTime(kMissingTimePenalty) + " in a total.");
  return html.Finish();
}

}  // namespace varnatek::pages
