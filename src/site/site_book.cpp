// The site's rankings, made by the program's own ranking and totals.
#include "site/site_book.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "times/slots.h"

namespace varnatek {
namespace {

std::string AsciiSlug(std::string_view name) {
  std::string slug;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) slug += c;
  }
  return slug;
}

}  // namespace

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

std::array<std::string, kPlayerCount> MakeSlugs(const Book& book) {
  std::array<int, kPlayerCount> rows;
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&book](int a, int b) {
    return NameText(book.PlayerNames[a]) < NameText(book.PlayerNames[b]);
  });
  std::array<std::string, kPlayerCount> slugs;
  std::set<std::string> taken;
  for (const int row : rows) {
    const std::string_view name = NameText(book.PlayerNames[row]);
    if (name.empty()) continue;
    const std::string base = AsciiSlug(name);
    std::string slug = base.empty() ? "player-1" : base;
    for (int n = 2; taken.count(slug) != 0; ++n)
      slug = base.empty() ? "player-" + std::to_string(n) : base + "-" + std::to_string(n);
    taken.insert(slug);
    slugs[row] = slug;
  }
  return slugs;
}

std::optional<int> RankOf(const std::vector<RankedRow>& ranking, int row) {
  const auto line =
      std::find_if(ranking.begin(), ranking.end(), [row](const RankedRow& r) { return r.row == row; });
  return line == ranking.end() ? std::nullopt : line->rank;
}

std::vector<RankedRow> SiteRanking(const Book& book, int level) {
  const Ranking ranking = RankLevel(book, level, kEveryRow);
  return {ranking.Listed().begin(), ranking.Listed().end()};
}

SiteBook MakeSiteBook(const Book& book) {
  SiteBook site;
  site.book = book;
  site.slugs = MakeSlugs(book);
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
