// The pieces every page of the site draws.
#include "site/site_pages_parts.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/site_data.h"
#include "site/step_chart.h"

namespace varnatek::pages {
namespace {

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


}  // namespace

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

// A stopwatch on the rating's green.
constexpr char kIcon[] =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'%3E%3Ccircle cx='8' "
    "cy='9.5' r='6' fill='%23137333'/%3E%3Cpath d='M6 1.5h4M8 1.5v2M8 9.5V6' stroke='%23137333' "
    "stroke-width='1.6' fill='none'/%3E%3Cpath d='M8 9.5V6' stroke='%23fff' stroke-width='1.6'/%3E%3C/svg%3E";

void StartHead(HtmlWriter& html, const std::string& title, const std::string& description) {
  html.Open("head");
  html.Void("meta", {{"charset", "utf-8"}});
  html.Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.Element("title", title);
  html.Void("meta", {{"name", "description"}, {"content", description}});
  html.Void("link", {{"rel", "icon"}, {"type", "image/svg+xml"}, {"href", kIcon}});
}

void StartPage(HtmlWriter& html, const Site& site, const std::string& heading, std::string_view root,
               const std::string& description) {
  // The index is named by the title alone, every other page by its heading first.
  const std::string title =
      heading == site.title ? heading : heading + " \xE2\x80\x93 " + std::string(site.title);
  StartHead(html, title, description);
  if (site.refresh_seconds > 0)
    html.Void("meta", {{"http-equiv", "refresh"}, {"content", std::to_string(site.refresh_seconds)}});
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
void PlayerCell(HtmlWriter& html, const Site& site, int row, std::string_view root, std::string_view note) {
  html.Open("td", {{"class", "name"}});
  if (!site.paged[row])
    html.Element("span", {{"class", "unnamed"}}, site.names[row]);
  else
    html.Element("a", {{"href", site.PlayerLink(row, root)}}, site.names[row]);
  // A row without a name is shown by its row, as the book has no other word
  // for it; a record row is said to be one.
  if (IsRecordRow(row))
    html.Element("span", {{"class", "note"}}, "record row " + std::to_string(row + 1));
  else if (NameText(site.book.book.PlayerNames[row]).empty())
    html.Element("span", {{"class", "note"}}, "a player without a name in the book");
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
void NumberCell(HtmlWriter& html, std::string_view text, const std::optional<std::uint8_t>& colour) {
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
                  std::optional<LevelRange> counted) {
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

// A figure to a tenth, halves up: "2.4". count is not 0.
std::string TenthsText(long sum, long count) {
  const long tenths = (sum * 20 + count) / (2 * count);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::vector<RankedRow> PlayersOf(const std::vector<RankedRow>& ranking) {
  std::vector<RankedRow> players;
  for (const RankedRow& line : ranking)
    if (!IsRecordRow(line.row)) players.push_back(line);
  return players;
}

std::string TenthsPercentText(std::uint32_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

void WriteMoment(HtmlWriter& html, HistoryMoment moment, bool offset_named) {
  // The date is kept whole (a browser would break it after a hyphen); the
  // time of day may go to the next line.
  const std::string text = MomentText(moment, offset_named);
  const std::size_t space = text.find(' ');
  html.Open("time", {{"datetime", ScriptWhen(moment.when, moment.utc_offset)}});
  html.Element("span", {{"class", "day"}}, text.substr(0, space));
  html.Text(text.substr(space));
  html.Close();
}

void MomentCell(HtmlWriter& html, HistoryMoment moment, bool offset_named) {
  html.Open("td", {{"class", "date"}});
  WriteMoment(html, moment, offset_named);
  html.Close();
}

}  // namespace varnatek::pages
