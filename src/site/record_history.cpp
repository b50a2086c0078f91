// Replaying the history back from the book.
#include "site/record_history.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "times/slots.h"

namespace varnatek {
namespace {

// One player as the replay knows it: the name and times it had at the point
// the replay has reached, and the row it stands in now (none for a player
// the book no longer has).
struct ReplayPlayer {
  std::string name;
  TimeRow times{};
  int row = -1;
};

using ReplayState = std::vector<ReplayPlayer>;

bool IsRecordRow(const ReplayPlayer& player) { return player.row >= 0 && player.row < kRecordRowCount; }

LevelRecord RecordOf(const ReplayState& state, int level) {
  const ReplayPlayer* holder = nullptr;
  for (const ReplayPlayer& player : state) {
    const std::uint32_t time = player.times[level];
    if (time == 0) continue;
    if (holder == nullptr || time < holder->times[level] ||
        (time == holder->times[level] && IsRecordRow(*holder) && !IsRecordRow(player)))
      holder = &player;
  }
  if (holder == nullptr) return {};
  return {holder->times[level], holder->name};
}

// The player an entry is about: by name, the one holding the entry's new
// time first; a player of its own when the book has none of that name.
int PlayerOf(ReplayState& state, const HistoryEntry& entry) {
  int named = -1;
  for (int i = 0; i < static_cast<int>(state.size()); ++i) {
    if (state[i].name != entry.name) continue;
    if (state[i].times[*entry.level] == entry.new_time) return i;
    if (named < 0) named = i;
  }
  if (named >= 0) return named;
  state.push_back({entry.name, {}, -1});
  state.back().times[*entry.level] = entry.new_time;
  return static_cast<int>(state.size()) - 1;
}

std::uint32_t TotalOf(const ReplayPlayer& player) { return PenalisedSum(player.times, kAllLevels); }

}  // namespace

std::string DateText(HistoryMoment moment) {
  // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
  const std::int64_t seconds = moment.when + moment.utc_offset;
  std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[80];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

RecordHistory ReplayHistory(const Book& book, std::span<const HistoryEntry> entries) {
  RecordHistory history;
  ReplayState state(kPlayerCount);
  for (int row = 0; row < kPlayerCount; ++row) {
    state[row].name = NameText(book.PlayerNames[row]);
    state[row].times = book.TimeTable[row];
    state[row].row = row;
  }
  if (entries.empty()) return history;
  history.present = true;
  history.first = {entries.front().when, entries.front().utc_offset};
  history.last = {entries.back().when, entries.back().utc_offset};
  for (const HistoryEntry& entry : entries) {
    if (entry.when < history.first.when) history.first = {entry.when, entry.utc_offset};
  }

  // From the newest save back: what each save changed is seen as the state
  // after it (where the replay stands) against the state before (once the
  // save's entries are undone).
  std::size_t end = entries.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && entries[begin - 1].when == entries[end - 1].when) --begin;
    const HistoryMoment moment{entries[end - 1].when, entries[end - 1].utc_offset};

    std::set<int> levels;
    for (std::size_t i = begin; i < end; ++i)
      if (entries[i].level && *entries[i].level >= 0 && *entries[i].level < kLevelCount)
        levels.insert(*entries[i].level);
    std::vector<std::pair<int, LevelRecord>> after;
    for (const int level : levels) after.emplace_back(level, RecordOf(state, level));

    std::vector<std::pair<int, std::uint32_t>> totals_after;
    for (std::size_t i = end; i-- > begin;) {
      const HistoryEntry& entry = entries[i];
      if (!entry.level) {
        // A rename, undone: the player takes the name before it back.
        for (ReplayPlayer& player : state) {
          if (player.name != entry.name) continue;
          player.name = entry.old_name;
          break;
        }
        continue;
      }
      if (*entry.level < 0 || *entry.level >= kLevelCount) continue;
      const int player = PlayerOf(state, entry);
      if (state[player].row >= 0) {
        const bool seen = std::any_of(totals_after.begin(), totals_after.end(),
                                      [player](const auto& t) { return t.first == player; });
        if (!seen) totals_after.emplace_back(player, TotalOf(state[player]));
        if (entry.new_time != 0 && (entry.old_time == 0 || entry.new_time < entry.old_time))
          history.improvements[state[player].row].push_back(
              {moment, *entry.level, entry.old_time, entry.new_time});
      }
      state[player].times[*entry.level] = entry.old_time;
    }

    for (const auto& [level, record] : after) {
      const LevelRecord was = RecordOf(state, level);
      if (was != record) history.steps[level].push_back({moment, record, was});
    }
    for (const auto& [player, total] : totals_after) {
      if (TotalOf(state[player]) != total) history.totals[state[player].row].push_back({moment, total});
    }
    end = begin;
  }

  for (int level = 0; level < kLevelCount; ++level) {
    history.start[level] = RecordOf(state, level);
    std::reverse(history.steps[level].begin(), history.steps[level].end());
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    history.start_totals[row] = TotalOf(state[row]);
    std::reverse(history.totals[row].begin(), history.totals[row].end());
    std::reverse(history.improvements[row].begin(), history.improvements[row].end());
  }
  return history;
}

}  // namespace varnatek
