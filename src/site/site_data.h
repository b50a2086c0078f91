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
inline constexpr int kSiteDataVersion = 2;

// The anchor of a record holder's place in a level's ranking, "#ayla", where
// the holder (a row, -1 for none) has a page and still a place there; empty
// otherwise.
std::string HolderAnchor(const SiteBook& site, const std::array<bool, kPlayerCount>& paged, int level,
                         int row);

// The feed of a history with entries: one entry per record fall, the newest
// first, each with an id made of the book (the moment of its history's first
// entry), the level, and the fall's moment and holder, which the same fall
// keeps in every publish, whatever its title or folder. paged: the rows with
// a page.
std::string SiteFeed(const SiteBook& site, const RecordHistory& history,
                     const std::array<bool, kPlayerCount>& paged, std::string_view title);

// The site's data: the players by their key (the address of their page,
// which stays theirs; paged: the rows that have one), the levels with their
// records (every co-holder of a tie) and their rankings as the pages rank
// them (shared ranks), the three total rankings (players only, as the index
// has them), and every record fall, newest first. Names, times and field
// names as the export's JSON has them: UTF-8 strings of the names' glyphs,
// times in hundredths (the "unit"), null for none, a level's "number" and
// "heading".
std::string SiteData(const SiteBook& site, const RecordHistory& history,
                     const std::array<bool, kPlayerCount>& paged, std::string_view title);

}  // namespace varnatek
