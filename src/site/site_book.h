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
  // The page of each named row, "player/<slug>.html" without the folder and
  // the ending; empty for a row without a name (which gets no page).
  std::array<std::string, kPlayerCount> slugs;
  // Each level's ranking: every row with a time there, fastest first.
  std::array<std::vector<RankedRow>, kLevelCount> levels;
  // The rank of each row on each level, where it has one.
  std::array<std::array<std::optional<int>, kLevelCount>, kPlayerCount> level_ranks{};
  // The rankings of the totals (a row without a time in that part has none).
  std::array<std::vector<RankedRow>, kTotalKindCount> total_rankings;
};

SiteBook MakeSiteBook(const Book& book);

// The level index of a total: the slot of the internal or the OLP total, or
// kGrandTotalLevel for the sum of all 90 levels; FormatResultCell rates a
// total by it and RankLevel ranks it.
std::uint8_t TotalLevelIndex(TotalKind kind);

// The listed places of a ranking of every row, as the site lists them.
std::vector<RankedRow> SiteRanking(const Book& book, int level);

// The slugs of the named rows: a name's ASCII letters and digits in lower
// case, "-2", "-3" and so on after a slug already taken, and "player-N" for a
// name with none of them. Names are taken in byte order (equal names by row),
// so a player's page keeps its name when the rows are ordered anew.
std::array<std::string, kPlayerCount> MakeSlugs(const Book& book);

// The rank of row in a ranking, when it has one there.
std::optional<int> RankOf(const std::vector<RankedRow>& ranking, int row);

}  // namespace varnatek
