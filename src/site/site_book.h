// What the published site shows of a book, computed once before any page is
// drawn, as the views compute their rankings before they draw: who is on it,
// the name of each player's page, and every ranking the pages list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/book.h"
#include "exchange/ranking.h"
#include "site/player_addresses.h"

namespace varnatek {

// The three total rankings: by the internal total, the OLP total, and the
// sum of all 90 levels (the player view's "Total" row).
enum class TotalKind : int { kInternal, kOlp, kAll };
inline constexpr int kTotalKindCount = 3;

// One line of a ranking, as the program's ranking value lists it: the row,
// its time or total, its rank number (none for the record rows, which use up
// none) and its difference to the leader.
using RankedRow = RankingPlace;

struct SiteBook {
  Book book;
  // The page of each row on the site, "player/<slug>.html" without the
  // folder and the ending (player_addresses.h); empty for a row without a
  // page.
  std::array<std::string, kPlayerCount> slugs;
  // Each level's ranking: every row with a time there, fastest first.
  std::array<std::vector<RankedRow>, kLevelCount> levels;
  // The rank of each row on each level, where it has one.
  std::array<std::array<std::optional<int>, kLevelCount>, kPlayerCount> level_ranks{};
  // The rankings of the totals (a row without a time in that part has none).
  std::array<std::vector<RankedRow>, kTotalKindCount> total_rankings;
};

// The site of a book, its players' pages at the addresses given.
SiteBook MakeSiteBook(const Book& book, const PlayerAddresses& addresses);

// The level index of a total: the slot of the internal or the OLP total, or
// kGrandTotalLevel for the sum of all 90 levels; FormatResultCell rates a
// total by it and RankLevel ranks it.
std::uint8_t TotalLevelIndex(TotalKind kind);

// The listed places of a ranking of every row, as the site lists them.
std::vector<RankedRow> SiteRanking(const Book& book, int level);

// The rank of row in a ranking, when it has one there.
std::optional<int> RankOf(const std::vector<RankedRow>& ranking, int row);

}  // namespace varnatek
