// The site's files: each page from its family's file, in the order the
// folder writes them.
#include "site/site_pages.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "book/script_form.h"
#include "site/page_threads.h"
#include "site/record_history.h"
#include "site/shared_ranks.h"
#include "site/site_book.h"
#include "site/site_data.h"
#include "site/site_pages_parts.h"

namespace varnatek {

using namespace pages;

namespace {

// What a file of the site is made of, and the level or the row it is of.
enum class Made { kIndex, kStyle, kLevel, kPlayer, kCompare, kHistory, kFeed, kData, kFormerName };
struct Page {
  Made made;
  int index = -1;
};

}  // namespace

// Level 6 has the number 7 and the page "07.html"; the last level, 89, has "90.html". The two
// digits are the form IsSitePath accepts, so a change here must be made there too, or old pages
// would no longer be found and removed. The casts are needed because '0' plus an int is an int,
// not a character.
std::string LevelPagePath(int level) {
  const int number = level + 1;
  return std::string(kSiteLevelFolder) + "/" + static_cast<char>('0' + number / 10) +
         static_cast<char>('0' + number % 10) + ".html";
}

std::vector<SiteFile> BuildReplayedSite(const Book& book, const RecordHistory& record_history,
                                        std::string_view title, int refresh_seconds) {
  const SitePlan plan = PlanReplayedSite(book, record_history, title, refresh_seconds);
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

SitePlan PlanReplayedSite(const Book& book, const RecordHistory& record_history, std::string_view title,
                          int refresh_seconds) {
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
  Site& site = planned->site.emplace(
      Site{site_book, record_history, planned->title, refresh_seconds, {}, {}, {}, {}, {}, {}, {}, {}});
  for (int level = 0; level < kLevelCount; ++level) site.level_rankings[level] = PlayersOf(site_book.levels[level]);
  for (int kind = 0; kind < kTotalKindCount; ++kind)
    site.total_rankings[kind] = PlayersOf(site_book.total_rankings[kind]);
  for (int level = 0; level < kLevelCount; ++level) {
    site.level_headings[level] = ScriptLevel(level);
    site.level_links[0][level] = LevelPagePath(level);
    site.level_links[1][level] = "../" + site.level_links[0][level];
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    site.names[row] = ShownName(site_book, row);
    site.player_links[0][row] = PlayerPath(site_book, row);
    site.player_links[1][row] = "../" + site.player_links[0][row];
    site.paged[row] = !site_book.slugs[row].empty() && RowInUse(book, row) &&
                      (!IsRecordRow(row) || record_history.own_times[row]);
    if (site.paged[row] && !IsRecordRow(row)) site.paged_by_name.push_back(row);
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
        return SiteData(site.book, site.history, site.paged, site.title);
      case Made::kFormerName:
        break;
    }
    return FormerNamePage(site, site.history.addresses.former[page.index]);
  };
  return plan;
}

}  // namespace varnatek
