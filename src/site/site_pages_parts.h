// What the pages of the site share: the site as the pages see it, its
// names and links made once, and the pieces every page family draws (the
// head and header of a page, a ranking, the cells of names, times and
// ratings). Each page family has a file of its own (site_pages_*.cpp).
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book.h"
#include "site/html_writer.h"
#include "site/record_history.h"
#include "site/site_pages.h"
#include "site/site_book.h"
#include "times/ratings.h"
#include "times/slots.h"

namespace varnatek::pages {

inline constexpr char kLanguage[] = "en";
// The newest records the index lists, and the newest improvements a
// player's page lists below the chart of them all.
inline constexpr std::size_t kNewestRecordCount = 10;
inline constexpr std::size_t kListedImprovementCount = 20;
// The newest record falls the history page lists.
inline constexpr std::size_t kListedFallCount = 1000;
inline constexpr const char* kTotalHeadings[kTotalKindCount] = {"Internal", "OLP", "Total"};
inline constexpr LevelRange kTotalRanges[kTotalKindCount] = {kInternalLevels, kOlpLevels, kAllLevels};

// The book's site and the names its pages use again and again, made once.
struct Site {
  const SiteBook& book;
  const RecordHistory& history;
  std::string_view title;
  int refresh_seconds = 0;  // every page reloads itself this often; 0 none
  std::array<std::string, kLevelCount> level_headings;
  // A page's link to a level or a player: from the index, and from a page
  // one folder down.
  std::array<std::array<std::string, kLevelCount>, 2> level_links;
  std::array<std::array<std::string, kPlayerCount>, 2> player_links;
  std::array<std::string, kPlayerCount> names;
  // The rows with a page: a name, and in use (an empty place has none); a
  // record row only where the history holds times of its own. The players
  // (no record row) with a page, in the order of their names.
  std::array<bool, kPlayerCount> paged{};
  std::vector<int> paged_by_name;
  // The rankings the pages list, without the record rows, which hold the
  // book's reference records and are shown as records beside them.
  std::array<std::vector<RankedRow>, kLevelCount> level_rankings;
  std::array<std::vector<RankedRow>, kTotalKindCount> total_rankings;

  const std::string& LevelLink(int level, std::string_view root) const {
    return level_links[!root.empty()][level];
  }
  const std::string& PlayerLink(int row, std::string_view root) const {
    return player_links[!root.empty()][row];
  }
};

std::string_view Trimmed(std::string_view text);
inline bool IsRecordRow(int row) { return row < kRecordRowCount; }
// A ranking without its record rows.
std::vector<RankedRow> PlayersOf(const std::vector<RankedRow>& ranking);
// A row's name as the pages show it; a row without a name is on the site
// only for its times.
std::string ShownName(const SiteBook& book, int row);
std::string PlayerPath(const SiteBook& book, int row);
std::string_view ColourClass(const std::optional<std::uint8_t>& colour);
std::string PercentText(std::int16_t percentage);
std::string RankText(const std::optional<int>& rank);
// The head of a page and the header above its heading; root leads from the
// page to the site's folder ("" or "../").
// description says what the page holds, for a search engine's line.
void StartPage(HtmlWriter& html, const Site& site, const std::string& heading, std::string_view root,
               const std::string& description);
// What every page's head starts with, a page that sends the browser on
// included: the character set, the viewport, the title, the description and
// the icon (drawn in the page itself, so that a browser asks for no file).
void StartHead(HtmlWriter& html, const std::string& title, const std::string& description);
// A row's name, linked to its page where it has one, and a note below it.
void PlayerCell(HtmlWriter& html, const Site& site, int row, std::string_view root, std::string_view note = {});
// The levels of a range a row has a time on, "30 of 54 levels".
std::string TimedLevelsText(const TimeRow& times, LevelRange range);
void HeaderRow(HtmlWriter& html, std::initializer_list<std::pair<const char*, bool>> columns);
// A cell of figures, in a rating's colour where it has one.
void NumberCell(HtmlWriter& html, std::string_view text, const std::optional<std::uint8_t>& colour = {});
// A difference in its rating's colour and mark, the rating's label and the
// exact percentage of the best time as its title.
void DifferenceCell(HtmlWriter& html, const ResultCell& cell, std::uint8_t rating_mode, std::string_view text);
// The rating classes in words, each with its colour and mark.
void WriteLegend(HtmlWriter& html, std::uint8_t rating_mode);
// One ranking as a table (see the definition).
void WriteRanking(HtmlWriter& html, const Site& site, const std::vector<RankedRow>& ranking,
                  std::uint8_t level, bool with_percentage, const char* time_heading, std::string_view root,
                  std::optional<LevelRange> counted = {});
std::string RecordText(const LevelRecord& record);
// A holder's name as it was then, linked to the page the player has now.
void HolderCell(HtmlWriter& html, const Site& site, const std::string& holder, int row, std::string_view root);
// The record a step took over, empty for a level's first.
void WasCell(HtmlWriter& html, const RecordStep& step);
// A figure to a tenth, halves up: "2.4". count is not 0.
std::string TenthsText(long sum, long count);
// A percentage given in tenths, "112.4%".
std::string TenthsPercentText(std::uint32_t tenths);
// A moment in a cell: its date and time of day, and its offset where
// offset_named (where the page's moments were written in more than one,
// OffsetsSeen), the whole moment for a machine.
void MomentCell(HtmlWriter& html, HistoryMoment moment, bool offset_named = false);
void WriteMoment(HtmlWriter& html, HistoryMoment moment, bool offset_named = false);

// The page families.
std::string IndexPage(const Site& site);
std::string LevelPage(const Site& site, int level);
std::string PlayerPage(const Site& site, int row);
std::string FormerNamePage(const Site& site, const FormerAddress& former);
std::string ComparePage(const Site& site);
std::string HistoryPage(const Site& site);
// The stylesheet, style.css, as the build compiled it in.
extern const char kStyleSheet[];

}  // namespace varnatek::pages
