// Drawing the site's pages.
#include "site/site_pages.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "book/script_form.h"
#include "site/html_writer.h"
#include "site/page_threads.h"
#include "site/record_history.h"
#include "site/shared_ranks.h"
#include "site/site_book.h"
#include "site/site_data.h"
#include "site/step_chart.h"
#include "times/ratings.h"
#include "times/slots.h"

namespace varnatek {
namespace {

constexpr char kLanguage[] = "en";
// The newest records the index lists, and the newest improvements a
// player's page lists below the chart of them all.
constexpr std::size_t kNewestRecordCount = 10;
constexpr std::size_t kListedImprovementCount = 20;
// The newest record falls the history page lists.
constexpr std::size_t kListedFallCount = 1000;
constexpr const char* kTotalHeadings[kTotalKindCount] = {"Internal", "OLP", "Total"};
constexpr LevelRange kTotalRanges[kTotalKindCount] = {kInternalLevels, kOlpLevels, kAllLevels};

// The book's site and the names its pages use again and again, made once.
struct Site {
  const SiteBook& book;
  const RecordHistory& history;
  std::string_view title;
  std::array<std::string, kLevelCount> level_headings;
  // A page's link to a level or a player: from the index, and from a page
  // one folder down.
  std::array<std::array<std::string, kLevelCount>, 2> level_links;
  std::array<std::array<std::string, kPlayerCount>, 2> player_links;
  std::array<std::string, kPlayerCount> names;
  // The rows with a page: a name, and in use (an empty place has none); and
  // the same rows in the order of their names.
  std::array<bool, kPlayerCount> paged{};
  std::vector<int> paged_by_name;

  const std::string& LevelLink(int level, std::string_view root) const {
    return level_links[!root.empty()][level];
  }
  const std::string& PlayerLink(int row, std::string_view root) const {
    return player_links[!root.empty()][row];
  }
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A row's name as the pages show it; a row without a name is on the site
// only for its times.
std::string ShownName(const SiteBook& book, int row) {
  const std::string_view name = NameText(book.book.PlayerNames[row]);
  return name.empty() ? "(row " + std::to_string(row + 1) + ")" : ScriptName(name);
}

std::string PlayerPath(const SiteBook& book, int row) {
  return std::string(kSitePlayerFolder) + "/" + book.slugs[row] + ".html";
}

// The class a rating colour is drawn in (style.css gives each its colour),
// alone and on a cell of figures. A rating class also has a mark that is no
// colour (r1 to r6, a symbol style.css puts before it), so that the classes
// can be told apart without their colours.
struct ColourClasses {
  std::uint8_t colour;
  std::string_view plain;   // with its mark, as the legend shows it
  std::string_view cell;    // a cell of figures in its colour
  std::string_view marked;  // the same with the mark
};
constexpr ColourClasses kColourClasses[] = {
    {10, "c10 r1", "num c10", "num c10 r1"}, {2, "c2 r2", "num c2", "num c2 r2"},
    {14, "c14 r3", "num c14", "num c14 r3"}, {12, "c12 r4", "num c12", "num c12 r4"},
    {3, "c3 r5", "num c3", "num c3 r5"},     {9, "c9 r6", "num c9", "num c9 r6"},
    {31, "c31", "num c31", "num c31"},       {15, "c15", "num c15", "num c15"}};

// What each rating class means on the site, best first, by rating mode.
constexpr std::array<std::array<std::string_view, kRatingClassCount>, 2> kRatingMeanings = {{
    {"up to 110% of the best time", "up to 125%", "up to 150%", "up to 175%", "up to 200%", "over 200%"},
    {"world class", "professional", "good", "OK", "beginner", "lame"},
}};

const ColourClasses* ClassesOf(const std::optional<std::uint8_t>& colour) {
  if (!colour) return nullptr;
  for (const ColourClasses& classes : kColourClasses)
    if (classes.colour == *colour) return &classes;
  return nullptr;
}

std::string_view ColourClass(const std::optional<std::uint8_t>& colour) {
  const ColourClasses* classes = ClassesOf(colour);
  return classes ? classes->plain : "";
}

std::string_view RatingClassOf(const std::optional<std::uint8_t>& colour, std::uint8_t rating_mode) {
  if (!colour) return "";
  const auto it = std::find(kRatingColours.begin(), kRatingColours.end(), *colour);
  if (it == kRatingColours.end()) return "";
  return Trimmed(kRatingLabels[rating_mode][it - kRatingColours.begin()]);
}

std::string PercentText(std::int16_t percentage) {
  return percentage == 0 ? "" : std::to_string(percentage) + "%";
}

std::string RankText(const std::optional<int>& rank) { return rank ? std::to_string(*rank) : ""; }

void StartPage(HtmlWriter& html, const Site& site, const std::string& heading, std::string_view root) {
  // The index is named by the title alone, every other page by its heading first.
  const std::string title =
      heading == site.title ? heading : heading + " \xE2\x80\x93 " + std::string(site.title);
  html.Open("head");
  html.Void("meta", {{"charset", "utf-8"}});
  html.Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.Element("title", title);
  html.Void("link", {{"rel", "stylesheet"}, {"href", std::string(root) + kSiteStyleSheet}});
  if (site.history.present)
    html.Void("link", {{"rel", "alternate"},
                       {"type", "application/atom+xml"},
                       {"title", "New records"},
                       {"href", std::string(root) + kSiteFeed}});
  html.Void("link", {{"rel", "alternate"},
                     {"type", "application/json"},
                     {"title", "The site's data"},
                     {"href", std::string(root) + kSiteData}});
  html.Close();
  html.Open("body");
  html.Open("header");
  html.Open("nav", {{"aria-label", "Site"}});
  html.Element("a", {{"href", std::string(root) + kSiteIndexPage}}, site.title);
  html.Element("a", {{"href", std::string(root) + kSiteComparePage}, {"class", "more"}}, "All players");
  if (site.history.present)
    html.Element("a", {{"href", std::string(root) + kSiteHistoryPage}, {"class", "more"}}, "Record history");
  html.Close();
  html.Close();
  html.Open("main");
  html.Element("h1", heading);
}

// A row's name, linked to its page where it has one, and a note below it.
void PlayerCell(HtmlWriter& html, const Site& site, int row, std::string_view root,
                std::string_view note = {}) {
  html.Open("td", {{"class", "name"}});
  if (!site.paged[row])
    html.Element("span", {{"class", "unnamed"}}, site.names[row]);
  else
    html.Element("a", {{"href", site.PlayerLink(row, root)}}, site.names[row]);
  if (!note.empty()) html.Element("span", {{"class", "note"}}, note);
  html.Close();
}

// The levels of a range a row has a time on, "30 of 54 levels".
std::string TimedLevelsText(const TimeRow& times, LevelRange range) {
  const auto timed = std::count_if(times.begin() + range.first, times.begin() + range.end,
                                   [](std::uint32_t time) { return time != 0; });
  return std::to_string(timed) + " of " + std::to_string(range.end - range.first) + " levels";
}

void HeaderRow(HtmlWriter& html, std::initializer_list<std::pair<const char*, bool>> columns) {
  html.Open("thead").Open("tr");
  for (const auto& [text, numeric] : columns)
    html.Element("th", {{"scope", "col"}, {"class", numeric ? "num" : "text"}}, text);
  html.Close().Close();
}

// A cell of figures, in a rating's colour where it has one.
void NumberCell(HtmlWriter& html, std::string_view text, const std::optional<std::uint8_t>& colour = {}) {
  const ColourClasses* classes = ClassesOf(colour);
  html.Element("td", {{"class", classes ? classes->cell : "num"}}, text);
}

// The rank cell of a row that keeps the anchors of its player's former
// addresses, so that a link to one still lands on the player.
void FormerAnchorCell(HtmlWriter& html, const PlayerAddresses& addresses, int row, std::string_view text) {
  html.Open("td", {{"class", "num"}});
  for (const FormerAddress& former : addresses.former)
    if (former.row == row) html.Empty("span", {{"id", former.address}});
  html.Text(text);
  html.Close();
}

// A difference in its rating's colour and mark, the rating's label and the
// exact percentage of the best time as its title.
void DifferenceCell(HtmlWriter& html, const ResultCell& cell, std::uint8_t rating_mode,
                    std::string_view text) {
  const ColourClasses* classes = ClassesOf(cell.colour);
  if (!classes) {
    html.Element("td", {{"class", "num"}}, text);
    return;
  }
  std::string title(RatingClassOf(cell.colour, rating_mode));
  if (cell.percentage != 0) title += ", " + std::to_string(cell.percentage) + "% of the best time";
  html.Element("td", {{"class", classes->marked}, {"title", title}}, text);
}

// The rating classes in words, each with its colour and mark.
void WriteLegend(HtmlWriter& html, std::uint8_t rating_mode) {
  html.Open("p", {{"class", "legend"}});
  html.Text(rating_mode == kReferenceMode
                ? "Ratings by the reference times of each internal level and of the internal total (on "
                  "the OLP levels and the other totals by the same steps of the percentage of the best "
                  "time as in percentage mode): "
                : "Ratings by the time as a percentage of the best time: ");
  for (int k = 0; k < kRatingClassCount; ++k) {
    html.Open("span", {{"class", "rating"}});
    html.Element("span", {{"class", ColourClass(kRatingColours[k])}}, Trimmed(kRatingLabels[rating_mode][k]));
    html.Text(std::string(" ") + std::string(kRatingMeanings[rating_mode][k]) +
              (k + 1 < kRatingClassCount ? ";" : "."));
    html.Close();
    if (k + 1 < kRatingClassCount) html.Text(" ");
  }
  html.Close();
}

// One ranking as a table: rank, name, time, the difference to the first and,
// on a level, the percentage of the first.
// On a level's page (with_percentage) a row's place can be linked,
// "level/04.html#ayla". counted: on a total, its levels, of which a row
// without a time on every one is said to have only some.
void WriteRanking(HtmlWriter& html, const Site& site, const std::vector<RankedRow>& ranking,
                  std::uint8_t level, bool with_percentage, const char* time_heading, std::string_view root,
                  std::optional<LevelRange> counted = {}) {
  if (ranking.empty()) {
    html.Element("p", {{"class", "empty"}}, "No times yet.");
    return;
  }
  html.Open("table", {{"class", "ranking"}});
  if (with_percentage)
    HeaderRow(html, {{"#", true}, {"Name", false}, {time_heading, true}, {"Difference", true}, {"%", true}});
  else
    HeaderRow(html, {{"#", true}, {"Name", false}, {time_heading, true}, {"Difference", true}});
  html.Open("tbody");
  const std::uint32_t leader = ranking.front().time;
  const std::uint8_t rating_mode = site.book.book.RatingMode;
  for (std::size_t entry = 0; entry < ranking.size(); ++entry) {
    const RankedRow& line = ranking[entry];
    const bool anchored = with_percentage && site.paged[line.row];
    if (anchored)
      html.Open("tr", {{"class", line.rank ? "player" : "record"}, {"id", site.book.slugs[line.row]}});
    else
      html.Open("tr", {{"class", line.rank ? "player" : "record"}});
    if (anchored)
      FormerAnchorCell(html, site.history.addresses, line.row, RankText(line.rank));
    else
      NumberCell(html, RankText(line.rank));
    const TimeRow& times = site.book.book.TimeTable[line.row];
    const bool some = counted && std::any_of(times.begin() + counted->first, times.begin() + counted->end,
                                             [](std::uint32_t time) { return time == 0; });
    PlayerCell(html, site, line.row, root, some ? TimedLevelsText(times, *counted) : "");
    NumberCell(html, ScriptTime(line.time));
    const ResultCell cell = FormatResultCell(line.time, leader, level, rating_mode);
    // The leader's difference is not shown, as in the multiplayer view.
    if (entry == 0)
      html.Empty("td", {{"class", "num"}});
    else
      DifferenceCell(html, cell, rating_mode, Trimmed(cell.difference));
    if (with_percentage) NumberCell(html, PercentText(cell.percentage), cell.colour);
    html.Close();
  }
  html.Close().Close();
}

std::string RecordText(const LevelRecord& record) {
  return record.time == 0 ? "none" : ScriptName(record.holder) + " " + ScriptTime(record.time);
}

// --- The index.

using NewRecord = RecordFall;

std::vector<NewRecord> NewestRecords(const RecordHistory& history) {
  std::vector<NewRecord> records = RecordFalls(history);
  if (records.size() > kNewestRecordCount) records.resize(kNewestRecordCount);
  return records;
}

void WriteNewestRecords(HtmlWriter& html, const Site& site) {
  html.Element("p", {{"class", "updated"}}, "Last change: " + DateText(site.history.last));
  const std::vector<NewRecord> records = NewestRecords(site.history);
  if (records.empty()) return;
  html.Element("h2", {{"id", "records"}}, "Newest records");
  html.Open("ul", {{"class", "records"}});
  for (const NewRecord& record : records) {
    const RecordStep& step = *record.step;
    html.Open("li");
    html.Element("a", {{"href", site.LevelLink(record.level, "")}}, site.level_headings[record.level]);
    std::string text = ": " + ScriptName(step.record.holder) + " " + ScriptTime(step.record.time);
    text += step.was.time == 0 ? ", the first time"
                               : ", was " + ScriptTime(step.was.time) + " by " + ScriptName(step.was.holder);
    html.Text(text + ", ");
    html.Element("span", {{"class", "date"}}, DateText(step.moment));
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
  StartPage(html, site, std::string(site.title), "");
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

// --- Every player side by side.

// The levels as rows and the players as columns, as the player view shows
// one player, for everyone at once; each level's best time is marked. The
// table scrolls in its own box, the levels' column kept in view.
std::string ComparePage(const Site& site) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, "All players", "");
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
    const std::uint32_t best = book.levels[level].empty() ? 0 : book.levels[level].front().time;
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

// --- Every record fall.

// A holder's name as it was then, linked to the page the player has now.
void HolderCell(HtmlWriter& html, const Site& site, const std::string& holder, int row,
                std::string_view root) {
  html.Open("td", {{"class", "name"}});
  if (row >= 0 && site.paged[row])
    html.Element("a", {{"href", site.PlayerLink(row, root)}}, ScriptName(holder));
  else
    html.Text(ScriptName(holder));
  html.Close();
}

// The record a step took over, empty for a level's first.
void WasCell(HtmlWriter& html, const RecordStep& step) {
  if (step.was.time == 0)
    html.Empty("td", {});
  else
    html.Element("td", RecordText(step.was));
}

std::string HistoryPage(const Site& site) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, "Record history", "");
  const std::vector<NewRecord> falls = RecordFalls(site.history);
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
  html.Open("table", {{"class", "history falls"}});
  HeaderRow(html, {{"Date", false}, {"Level", false}, {"Record", true}, {"Held by", false}, {"Was", false}});
  html.Open("tbody");
  for (std::size_t i = 0; i < listed; ++i) {
    const RecordStep& step = *falls[i].step;
    const int level = falls[i].level;
    html.Open("tr");
    html.Element("td", {{"class", "date"}}, DateText(step.moment));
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

// --- A level.

void WriteRecordHistory(HtmlWriter& html, const Site& site, int level) {
  const RecordHistory& history = site.history;
  html.Element("h2", "Record history");
  // The level's records from the first one on: the one at the oldest entry
  // where there was one, then every step; a step to none (the level's last
  // time emptied) is a gap in the chart and no record in the table.
  std::vector<RecordStep> steps;
  if (history.start[level].time != 0)
    steps.push_back({history.first, history.start[level], {}, history.start_rows[level], -1});
  for (const RecordStep& step : history.steps[level])
    if (!steps.empty() || step.record.time != 0) steps.push_back(step);
  if (steps.empty()) {
    html.Element("p", {{"class", "empty"}}, "No record yet: no one has a time on this level.");
    return;
  }
  std::vector<ChartPoint> points;
  for (const RecordStep& step : steps)
    points.push_back({step.moment.when, step.record.time, ScriptName(step.record.holder),
                      RecordText(step.record) + ", " + DateText(step.moment), DateText(step.moment)});
  html.Open("figure");
  WriteStepChart(html, points, history.last.when, DateText(history.last),
                 "The record of " + ScriptLevel(level) + " over time");
  html.Close();

  html.Open("table", {{"class", "history"}});
  HeaderRow(html, {{"Date", false}, {"Record", true}, {"Held by", false}, {"Was", false}});
  html.Open("tbody");
  for (const RecordStep& step : steps) {
    if (step.record.time == 0) continue;
    html.Open("tr");
    html.Element("td", {{"class", "date"}}, DateText(step.moment));
    NumberCell(html, ScriptTime(step.record.time));
    HolderCell(html, site, step.record.holder, step.row, "../");
    WasCell(html, step);
    html.Close();
  }
  html.Close().Close();
}

std::string LevelPage(const Site& site, int level) {
  HtmlWriter html(kLanguage);
  StartPage(html, site, site.level_headings[level], "../");
  html.Open("nav", {{"class", "pager"}, {"aria-label", "Levels"}});
  if (level > 0)
    html.Element("a", {{"href", site.LevelLink(level - 1, "../")}, {"rel", "prev"}},
                 "\xE2\x86\x90 " + site.level_headings[level - 1]);
  html.Element("a", {{"href", std::string("../") + kSiteIndexPage + "#levels"}}, "All levels");
  if (level + 1 < kLevelCount)
    html.Element("a", {{"href", site.LevelLink(level + 1, "../")}, {"rel", "next"}},
                 site.level_headings[level + 1] + " \xE2\x86\x92");
  html.Close();
  WriteRanking(html, site, site.book.levels[level], static_cast<std::uint8_t>(level), true, "Time", "../");
  WriteLegend(html, site.book.book.RatingMode);
  if (site.history.present) WriteRecordHistory(html, site, level);
  return html.Finish();
}

// --- A player.

void WriteImprovements(HtmlWriter& html, const Site& site, int row) {
  const RecordHistory& history = site.history;
  const std::vector<Improvement>& improvements = history.improvements[row];
  html.Element("h2", "Newest improvements");
  if (improvements.empty()) {
    html.Element("p", {{"class", "empty"}}, "None since " + DateText(history.first) + ".");
    return;
  }
  // From the player's first time on: a total of every level missing says
  // nothing, and is a gap after it.
  std::vector<ChartPoint> points;
  const auto total_point = [&](HistoryMoment moment, std::uint32_t total) {
    return ChartPoint{moment.when, total == EmptySum(kAllLevels) ? 0 : total, "",
                      "Total " + ScriptTime(total) + ", " + DateText(moment), DateText(moment)};
  };
  if (history.start_totals[row] != EmptySum(kAllLevels))
    points.push_back(total_point(history.first, history.start_totals[row]));
  for (const TotalStep& step : history.totals[row])
    if (!points.empty() || step.total != EmptySum(kAllLevels))
      points.push_back(total_point(step.moment, step.total));
  if (!points.empty()) {
    html.Open("figure");
    WriteStepChart(html, points, history.last.when, DateText(history.last),
                   "The total of " + ShownName(site.book, row) + " over time");
    html.Close();
  }

  html.Open("table", {{"class", "history"}});
  HeaderRow(html, {{"Date", false}, {"Level", false}, {"Time", true}, {"Was", true}});
  html.Open("tbody");
  const auto listed_end = improvements.rbegin() + std::min(improvements.size(), kListedImprovementCount);
  for (auto it = improvements.rbegin(); it != listed_end; ++it) {
    html.Open("tr");
    html.Element("td", {{"class", "date"}}, DateText(it->moment));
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

// A figure to a tenth, halves up: "2.4". count is not 0.
std::string TenthsText(long sum, long count) {
  const long tenths = (sum * 20 + count) / (2 * count);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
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
  html.Element("dt", "Average rank");
  html.Element("dd", ranked == 0 ? "None" : TenthsText(rank_sum, ranked));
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
  StartPage(html, site, ShownName(book, row), "../");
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

  html.Open("table", {{"class", "player-levels"}});
  HeaderRow(html, {{"Level", false}, {"Time", true}, {"Rank", true}, {"Difference", true}});
  html.Open("tbody");
  for (int level = 0; level < kLevelCount; ++level) {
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
    if (times[level] == 0)
      html.Empty("td", {{"class", "num"}});
    else
      DifferenceCell(html, cell, rating_mode, Trimmed(cell.difference));
    html.Close();
  }
  html.Close().Close();
  WriteLegend(html, rating_mode);
  return html.Finish();
}

// --- A former name's address.

// The page at the address a player's former name had: it sends a browser on
// to the player's page now, and says where to anyone it does not.
std::string FormerNamePage(const Site& site, const FormerAddress& former) {
  const std::string target = site.book.slugs[former.row] + ".html";
  const std::string heading = ScriptName(former.name) + " is now " + site.names[former.row];
  HtmlWriter html(kLanguage);
  html.Open("head");
  html.Void("meta", {{"charset", "utf-8"}});
  html.Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.Void("meta", {{"http-equiv", "refresh"}, {"content", "0; url=" + target}});
  html.Element("title", heading + " \xE2\x80\x93 " + std::string(site.title));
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

// Light and dark by the reader's setting, one column on a phone, and black on
// white on paper. The rating colours are the program's, darkened on light
// backgrounds so that they stay readable.
constexpr char kStyleSheet[] = R"(:root {
  color-scheme: light dark;
  --text: #1b1b1b; --back: #ffffff; --muted: #5f5f5f; --rule: #d0d0d0; --link: #0b57d0; --stripe: #f4f4f4;
  --c10: #137333; --c2: #0d5e0d; --c14: #8a6100; --c12: #c5221f; --c3: #007b83; --c9: #1a4fd6;
  --c31: #000000; --c15: #1b1b1b;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e6e6e6; --back: #121212; --muted: #a8a8a8; --rule: #3a3a3a; --link: #8ab4f8; --stripe: #1c1c1c;
    --c10: #55ff55; --c2: #22bb22; --c14: #ffff55; --c12: #ff6b6b; --c3: #33cccc; --c9: #8c9eff;
    --c31: #ffffff; --c15: #ffffff;
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0 auto; padding: 0 0.75rem 2rem; max-width: 75rem;
  font: 1rem/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
  color: var(--text); background: var(--back);
}
a { color: var(--link); }
header nav { padding: 0.75rem 0; border-bottom: 1px solid var(--rule); font-weight: 600;
  display: flex; flex-wrap: wrap; gap: 0.25rem 1.25rem; }
header nav .more { font-weight: 400; }
h1 { font-size: 1.6rem; margin: 0.75rem 0 0.5rem; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; margin: 1.5rem 0 0.5rem; }
h3 { font-size: 1.05rem; margin: 1rem 0 0.25rem; }
.sections { display: flex; flex-wrap: wrap; gap: 0.25rem 1.25rem; margin: 0.25rem 0 0.5rem; }
.pager { display: flex; flex-wrap: wrap; gap: 0.25rem 1.25rem; margin-bottom: 0.5rem; }
.columns { display: flex; flex-wrap: wrap; gap: 0 1.25rem; }
.columns > section { flex: 1 1 22.5rem; min-width: 0; }
table { border-collapse: collapse; margin: 0.5rem 0; max-width: 100%; }
th, td { padding: 0.2rem 0.35rem; border-bottom: 1px solid var(--rule); text-align: left; vertical-align: top; }
thead th { color: var(--muted); font-weight: 600; }
tbody tr:nth-child(even) { background: var(--stripe); }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.name { overflow-wrap: anywhere; min-width: 6.5em; }
tr.record td { font-style: italic; }
.unnamed { color: var(--muted); }
.note { display: block; color: var(--muted); font-size: 0.85em; }
.empty, .updated { color: var(--muted); }
.date { white-space: nowrap; }
.history td { overflow-wrap: anywhere; }
.history td:nth-child(2) { white-space: nowrap; }
.scroll { overflow-x: auto; max-width: 100%; }
.compare { margin: 0; }
.compare th[scope=row] { position: sticky; left: 0; background: var(--back); white-space: nowrap; }
.compare thead th { white-space: nowrap; }
.compare tbody tr:nth-child(even) th[scope=row] { background: var(--stripe); }
.compare .best { font-weight: 700; }
.compare .best::before { content: "\2605\00a0"; }
.compare tr.total th, .compare tr.total td { border-top: 2px solid var(--rule); }
.players { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: 0.2rem 1rem; }
.records { padding-left: 1.2rem; }
.summary { display: grid; grid-template-columns: max-content 1fr; gap: 0.15rem 1rem; margin: 0.5rem 0; }
.summary dt { color: var(--muted); }
.summary dd { margin: 0; overflow-wrap: anywhere; }
.summary dd a { white-space: nowrap; }
.legend .rating { white-space: nowrap; margin-right: 0.4rem; }
.legend .rating > span { font-weight: 600; }
.r1::before { content: "\2605\00a0"; } .r2::before { content: "\25c6\00a0"; } .r3::before { content: "\25cf\00a0"; }
.r4::before { content: "\25b2\00a0"; } .r5::before { content: "\25a0\00a0"; } .r6::before { content: "\25bc\00a0"; }
.c10 { color: var(--c10); } .c2 { color: var(--c2); } .c14 { color: var(--c14); } .c12 { color: var(--c12); }
.c3 { color: var(--c3); } .c9 { color: var(--c9); } .c31 { color: var(--c31); font-weight: 700; }
.c15 { color: var(--c15); }
figure { margin: 0.5rem 0; }
svg.chart { display: block; width: 100%; max-width: 32rem; height: auto; }
svg.chart .axis { fill: none; stroke: var(--muted); stroke-width: 1; }
svg.chart .line { fill: none; stroke: var(--link); stroke-width: 2.5; }
svg.chart .step { fill: var(--back); stroke: var(--link); stroke-width: 2; }
svg.chart text { fill: var(--text); font-size: 14px; }
svg.chart .tick { fill: var(--muted); font-size: 13px; }
@media (max-width: 30rem) {
  body { padding: 0 0.4rem 1.5rem; font-size: 0.95rem; }
  th, td { padding: 0.2rem 0.25rem; }
  .name { min-width: 5.5em; }
  .falls .name { min-width: 0; }
  .summary { grid-template-columns: 1fr; gap: 0; }
  .summary dd { margin-bottom: 0.3rem; }
}
@media print {
  :root { --text: #000; --back: #fff; --muted: #333; --rule: #999; --link: #000; --stripe: #fff; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  header nav, .pager, .sections { display: none; }
  a { text-decoration: none; }
  .columns { display: block; }
  table, figure { break-inside: avoid; }
}
)";

// What a file of the site is made of, and the level or the row it is of.
enum class Made { kIndex, kStyle, kLevel, kPlayer, kCompare, kHistory, kFeed, kData, kFormerName };
struct Page {
  Made made;
  int index = -1;
};

}  // namespace

std::string LevelPagePath(int level) {
  const int number = level + 1;
  return std::string(kSiteLevelFolder) + "/" + static_cast<char>('0' + number / 10) +
         static_cast<char>('0' + number % 10) + ".html";
}

std::vector<SiteFile> BuildReplayedSite(const Book& book, const RecordHistory& record_history,
                                        std::string_view title) {
  const SitePlan plan = PlanReplayedSite(book, record_history, title);
  std::vector<SiteFile> files(plan.paths.size());
  // The pages depend on nothing but the site, so a few threads make them at
  // once, each page into its own place: the bytes are the same however the
  // pages fall to the threads.
  MakeInOrder(plan.paths.size(), plan.make, [&](std::size_t i, std::string&& bytes) {
    files[i] = {plan.paths[i], std::move(bytes)};
    return true;
  });
  return files;
}

SitePlan PlanReplayedSite(const Book& book, const RecordHistory& record_history, std::string_view title) {
  // What the pages are made from, kept for as long as the plan is.
  struct Planned {
    SiteBook site_book;
    std::string title;
    std::optional<Site> site;
    std::vector<Page> pages;
  };
  auto planned = std::make_shared<Planned>();
  planned->site_book = MakeSiteBook(book, record_history.addresses);
  planned->title = title;
  SiteBook& site_book = planned->site_book;
  ShareRanks(site_book, record_history);
  Site& site = planned->site.emplace(Site{site_book, record_history, planned->title, {}, {}, {}, {}, {}, {}});
  for (int level = 0; level < kLevelCount; ++level) {
    site.level_headings[level] = ScriptLevel(level);
    site.level_links[0][level] = LevelPagePath(level);
    site.level_links[1][level] = "../" + site.level_links[0][level];
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    site.names[row] = ShownName(site_book, row);
    site.player_links[0][row] = PlayerPath(site_book, row);
    site.player_links[1][row] = "../" + site.player_links[0][row];
    site.paged[row] = !site_book.slugs[row].empty() && RowInUse(book, row);
    if (site.paged[row]) site.paged_by_name.push_back(row);
  }
  // Letters as a reader orders them, whatever their case; then by byte.
  const auto order_key = [&book](int row) {
    const std::string_view name = NameText(book.PlayerNames[row]);
    std::string folded(name);
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::pair(folded, std::string(name));
  };
  std::stable_sort(site.paged_by_name.begin(), site.paged_by_name.end(),
                   [&](int a, int b) { return order_key(a) < order_key(b); });

  // What each file is made of: the index, the levels, the players, then the
  // pages and files of the whole site.
  SitePlan plan;
  std::vector<Page>& pages = planned->pages;
  const auto add = [&](std::string path, Made made, int index = -1) {
    plan.paths.push_back(std::move(path));
    pages.push_back({made, index});
  };
  add(kSiteIndexPage, Made::kIndex);
  add(kSiteStyleSheet, Made::kStyle);
  for (int level = 0; level < kLevelCount; ++level) add(site.level_links[0][level], Made::kLevel, level);
  for (int row = 0; row < kPlayerCount; ++row)
    if (site.paged[row]) add(site.player_links[0][row], Made::kPlayer, row);
  add(kSiteComparePage, Made::kCompare);
  if (record_history.present) {
    add(kSiteHistoryPage, Made::kHistory);
    add(kSiteFeed, Made::kFeed);
  }
  add(kSiteData, Made::kData);

  // A former name's address leads to its player's page.
  for (std::size_t i = 0; i < record_history.addresses.former.size(); ++i) {
    const FormerAddress& former = record_history.addresses.former[i];
    if (site.paged[former.row])
      add(std::string(kSitePlayerFolder) + "/" + former.address + ".html", Made::kFormerName, static_cast<int>(i));
  }

  plan.make = [planned](std::size_t i) {
    const Site& site = *planned->site;
    const Page& page = planned->pages[i];
    switch (page.made) {
      case Made::kIndex:
        return IndexPage(site);
      case Made::kStyle:
        return std::string(kStyleSheet);
      case Made::kLevel:
        return LevelPage(site, page.index);
      case Made::kPlayer:
        return PlayerPage(site, page.index);
      case Made::kCompare:
        return ComparePage(site);
      case Made::kHistory:
        return HistoryPage(site);
      case Made::kFeed:
        return SiteFeed(site.book, site.history, site.paged, site.title);
      case Made::kData:
        return SiteData(site.book, site.history, site.title);
      case Made::kFormerName:
        break;
    }
    return FormerNamePage(site, site.history.addresses.former[page.index]);
  };
  return plan;
}

}  // namespace varnatek
