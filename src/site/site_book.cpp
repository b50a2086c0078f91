// The site's rankings, made by the program's own ranking and totals.
#include "site/site_book.h"

#include <algorithm>

#include "times/slots.h"

namespace varnatek {
std::uint8_t TotalLevelIndex(TotalKind kind) {
  switch (kind) {
    case TotalKind::kInternal:
      return kInternalTotalSlot;
    case TotalKind::kOlp:
      return kOlpTotalSlot;
    case TotalKind::kAll:
      break;
  }
  return kGrandTotalLevel;
}

// Empty in two cases: the row is not listed at all, or it is a record row, listed without a
// number.
std::optional<int> RankOf(const std::vector<RankedRow>& ranking, int row) {
  const auto line =
      std::find_if(ranking.begin(), ranking.end(), [row](const RankedRow& r) { return r.row == row; });
  return line == ranking.end() ? std::nullopt : line->rank;
}

std::vector<RankedRow> SiteRanking(const Book& book, int level) {
  const Ranking ranking = RankLevel(book, level, kEveryRow);
  return {ranking.Listed().begin(), ranking.Listed().end()};
}

SiteBook MakeSiteBook(const Book& book, const PlayerAddresses& addresses) {
  SiteBook site;
  site.book = book;
  site.slugs = addresses.rows;
  for (int level = 0; level < kLevelCount; ++level) {
    site.levels[level] = SiteRanking(book, level);
    for (const RankedRow& line : site.levels[level]) site.level_ranks[line.row][level] = line.rank;
  }
  // The totals computed from the levels, as the multiplayer view shows them:
  // no total for a row without any time in the part.
  for (int kind = 0; kind < kTotalKindCount; ++kind)
    site.total_rankings[kind] = SiteRanking(book, TotalLevelIndex(static_cast<TotalKind>(kind)));
  return site;
}

}  // namespace varnatek
