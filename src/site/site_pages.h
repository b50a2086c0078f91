// The published site of a book: the index, a page for each level and for
// each named player, and the stylesheet, drawn from the book and its history
// as the views draw screens. The same book and history always give the same
// bytes: nothing on a page depends on when it was made.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "site/record_history.h"

namespace varnatek {

inline constexpr char kSiteIndexPage[] = "index.html";
inline constexpr char kSiteStyleSheet[] = "style.css";
// Every record fall, newest first.
inline constexpr char kSiteHistoryPage[] = "history.html";
// Every player's time on every level, side by side.
inline constexpr char kSiteComparePage[] = "compare.html";
inline constexpr char kSiteLevelFolder[] = "level";
inline constexpr char kSitePlayerFolder[] = "player";
inline constexpr char kDefaultSiteTitle[] = "Best times";

// A file of the site: its path relative to the site's folder ('/' between
// the folder and the name) and its bytes.
struct SiteFile {
  std::string path;
  std::string bytes;
  friend bool operator==(const SiteFile&, const SiteFile&) = default;
};

// The level page of a level slot, "level/04.html" for 4 INT (the level's
// number 1 to 90, as a command line names it).
std::string LevelPagePath(int level);

// Every file of the site, the index first, from the history replayed back
// from the book (ReplayHistory), so that its entries need not be kept while
// the pages are made. title is UTF-8 from the user (a command line); a text
// that is not is shown with replacement characters. refresh_seconds: every
// page but a former name's reloads itself this often in a browser (a screen
// a room watches); 0 none.
std::vector<SiteFile> BuildReplayedSite(const Book& book, const RecordHistory& record_history,
                                        std::string_view title, int refresh_seconds = 0);

// The files of a site, named before any is made, the index first, and how
// each is made: make(i) gives the bytes of paths[i], and may be called for
// different files on several threads at once. The book and the replayed
// history must be kept while the plan is used; the plan keeps the rest.
struct SitePlan {
  std::vector<std::string> paths;
  std::function<std::string(std::size_t)> make;
  // What the plan leaves beside the site for the next publish to go on
  // from (kSiteReplayName), written to the descriptor; none where empty.
  std::function<bool(int fd)> carry{};
};
SitePlan PlanReplayedSite(const Book& book, const RecordHistory& record_history, std::string_view title,
                          int refresh_seconds = 0);

}  // namespace varnatek
