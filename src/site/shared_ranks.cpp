// Equal times on the site.
#include "site/shared_ranks.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "times/slots.h"

namespace varnatek {
namespace {

// since[row]: when the row came to its time (smaller is sooner).
template <typename Since>
void Share(std::vector<RankedRow>& ranking, const Since& since) {
  const auto key = [&since](const RankedRow& line) {
    return std::pair(line.time, TieOrder(line.row < kRecordRowCount, since(line.row), line.row));
  };
  std::stable_sort(ranking.begin(), ranking.end(),
                   [&key](const RankedRow& a, const RankedRow& b) { return key(a) < key(b); });
  int players = 0;
  int rank = 0;
  std::uint32_t ranked_time = 0;
  for (RankedRow& line : ranking) {
    // The first line may be another now: the differences are to it.
    line.difference = &line == &ranking.front()
                          ? std::nullopt
                          : std::optional<std::uint32_t>(line.time - ranking.front().time);
    if (line.row < kRecordRowCount) {
      line.rank.reset();
      continue;
    }
    ++players;
    if (players == 1 || line.time != ranked_time) rank = players;
    ranked_time = line.time;
    line.rank = rank;
  }
}

}  // namespace

void ShareRanks(SiteBook& site, const RecordHistory& history) {
  for (int level = 0; level < kLevelCount; ++level) {
    Share(site.levels[level], [&](int row) { return history.set_in[row][level]; });
    for (const RankedRow& line : site.levels[level]) site.level_ranks[line.row][level] = line.rank;
  }
  // A total came to stand when the last time of its levels got better.
  constexpr LevelRange kRanges[kTotalKindCount] = {kInternalLevels, kOlpLevels, kAllLevels};
  for (int kind = 0; kind < kTotalKindCount; ++kind) {
    std::array<std::int64_t, kPlayerCount> reached;
    reached.fill(std::numeric_limits<std::int64_t>::min());
    for (int row = 0; row < kPlayerCount; ++row)
      for (const Improvement& improvement : history.improvements[row])
        if (improvement.level >= kRanges[kind].first && improvement.level < kRanges[kind].end)
          reached[row] = std::max(
              reached[row], MomentMilliseconds(improvement.moment.when, improvement.moment.millisecond));
    Share(site.total_rankings[kind], [&](int row) { return reached[row]; });
  }
}

}  // namespace varnatek
