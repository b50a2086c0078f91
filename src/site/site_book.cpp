// The site's rankings, made by the program's own ranking and totals.
#include "site/site_book.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "exchange/ranking.h"
#include "times/slots.h"

namespace varnatek {
namespace {

// Turns the times of a book into the rankings and page names the site lists. MakeSiteBook copies
// the book, brings the copy's total slots up to date and gathers each level's times into a column
// indexed by row; this function orders such a column and numbers its lines, for the three totals
// as well. It stops at the first zero, so it relies on OrderByRankingTime putting rows without a
// time last. MakeSlugs works from the names alone, so no ranking affects a page's name.
std::vector<RankedRow> Rank(const std::array<std::uint32_t, kPlayerCount>& times) {
  std::vector<RankedRow> ranking;
  int rank = 1;
  for (const std::uint8_t row : OrderByRankingTime(times)) {
    if (times[row] == 0) break;
    RankedRow line{row, times[row], std::nullopt};
    if (row >= kRecordRowCount) line.rank = rank++;
    ranking.push_back(line);
  }
  return ranking;
}

// "Jo Ann 2" becomes "joann2". A capital passes the first test alone, because c itself is left
// unchanged, so no letter is added twice. A name without ASCII letters or digits gives an empty
// slug, which MakeSlugs replaces.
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
    // Three players called Ann get ann, ann-2 and ann-3. Both forms ask the same set because they
    // can meet: a second "Player" and a second name without letters or digits would both want
    // player-2.
    for (int n = 2; taken.count(slug) != 0; ++n)
      slug = base.empty() ? "player-" + std::to_string(n) : base + "-" + std::to_string(n);
    taken.insert(slug);
    slugs[row] = slug;
  }
  return slugs;
}

// Empty in two cases: the row is not listed at all, or it is a record row, listed without a
// number.
std::optional<int> RankOf(const std::vector<RankedRow>& ranking, int row) {
  const auto line =
      std::find_if(ranking.begin(), ranking.end(), [row](const RankedRow& r) { return r.row == row; });
  return line == ranking.end() ? std::nullopt : line->rank;
}

SiteBook MakeSiteBook(const Book& book) {
  SiteBook site;
  site.book = book;
  // The total slots as the multiplayer view brings them up to date.
  UpdateTotalSlots(site.book);
  site.slugs = MakeSlugs(book);

  for (int level = 0; level < kLevelCount; ++level) {
    std::array<std::uint32_t, kPlayerCount> times;
    for (int row = 0; row < kPlayerCount; ++row) times[row] = book.TimeTable[row][level];
    site.levels[level] = Rank(times);
    for (const RankedRow& line : site.levels[level]) site.level_ranks[line.row][level] = line.rank;
  }

  std::array<std::array<std::uint32_t, kPlayerCount>, kTotalKindCount> totals{};
  for (int row = 0; row < kPlayerCount; ++row) {
    // Read from the updated copy, since the total slots of the argument may lag behind its level
    // times.
    const TimeRow& times = site.book.TimeTable[row];
    const std::uint32_t all = PenalisedSum(times, kAllLevels);
    // Like the total slots: no total for a row without any time.
    const std::uint32_t row_totals[] = {times[kInternalTotalSlot], times[kOlpTotalSlot],
                                        all == EmptySum(kAllLevels) ? 0 : all};
    for (int kind = 0; kind < kTotalKindCount; ++kind) totals[kind][row] = row_totals[kind];
  }
  for (int kind = 0; kind < kTotalKindCount; ++kind) site.total_rankings[kind] = Rank(totals[kind]);
  return site;
}

}  // namespace varnatek
