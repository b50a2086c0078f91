// What the site gives to other programs besides its pages: an Atom feed of
// the record falls, for a feed reader, and the site's rankings, totals and
// record falls as one JSON document. Both are pure functions of the book's
// site and its history, like the pages.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "site/record_history.h"
#include "site/site_book.h"

namespace varnatek {

inline constexpr char kSiteFeed[] = "feed.atom";
inline constexpr char kSiteData[] = "book.json";
// The newest record falls the feed holds.
inline constexpr std::size_t kFeedEntryCount = 50;
// The version of the site's JSON form, its first field.
inline constexpr int kSiteDataVersion = 1;

// The anchor of a record holder's place in a level's ranking, "#ayla", where
// the holder (a row, -1 for none) has a page and still a place there; empty
// otherwise.
std::string HolderAnchor(const SiteBook& site, const std::array<bool, kPlayerCount>& paged, int level,
                         int row);

// The feed of a history with entries: one entry per record fall, the newest
// first, each with an id made of the level and the moment, which the same
// fall keeps in every publish. paged: the rows with a page.
std::string SiteFeed(const SiteBook& site, const RecordHistory& history,
                     const std::array<bool, kPlayerCount>& paged, std::string_view title);

// The site's data: the levels with their rankings as the pages rank them
// (shared ranks), the three total rankings, and every record fall, newest
// first. Names and times in the export's JSON forms: UTF-8 strings of the
// names' glyphs, times in hundredths, null for none.
std::string SiteData(const SiteBook& site, const RecordHistory& history, std::string_view title);

}  // namespace varnatek
