// Replaying the history back from the book.
#include "site/record_history.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "times/slots.h"

namespace varnatek {
namespace {

// One player as the replay knows it: the name it had at the point the replay
// has reached, and the row it stands in now (none for a player the book no
// longer has).
struct ReplayPlayer {
  std::string name;
  int row = -1;
};

// Who holds a level's record: the time and the player (-1: no one).
struct Holder {
  std::uint32_t time = 0;
  int player = -1;
};

// The players with their times where the replay stands, level by level so
// that a level's record is one pass over its times, and by name where each
// player stands (names repeat: a list each).
struct ReplayState {
  std::vector<ReplayPlayer> players;
  std::array<std::vector<std::uint32_t>, kLevelCount> times;
  std::vector<std::uint32_t> totals;  // each player's sum over all levels
  std::unordered_map<std::string, std::vector<int>> by_name;

  int Add(std::string name, int row) {
    const int player = static_cast<int>(players.size());
    by_name[name].push_back(player);
    players.push_back({std::move(name), row});
    for (std::vector<std::uint32_t>& level : times) level.push_back(0);
    totals.push_back(EmptySum(kAllLevels));
    return player;
  }
  void Rename(int player, const std::string& name) {
    std::vector<int>& old = by_name[players[player].name];
    old.erase(std::find(old.begin(), old.end(), player));
    players[player].name = name;
    std::vector<int>& named = by_name[name];
    named.insert(std::upper_bound(named.begin(), named.end(), player), player);
  }
  const std::vector<int>* Named(const std::string& name) const {
    const auto it = by_name.find(name);
    return it == by_name.end() || it->second.empty() ? nullptr : &it->second;
  }
  bool IsRecordRow(int player) const {
    return players[player].row >= 0 && players[player].row < kRecordRowCount;
  }

  // The best time, a player's rather than a record row's where both hold it.
  Holder RecordOf(int level) const {
    const std::vector<std::uint32_t>& level_times = times[level];
    Holder holder;
    for (int player = 0; player < static_cast<int>(level_times.size()); ++player) {
      const std::uint32_t time = level_times[player];
      if (time == 0) continue;
      if (holder.player < 0 || time < holder.time ||
          (time == holder.time && IsRecordRow(holder.player) && !IsRecordRow(player)))
        holder = {time, player};
    }
    return holder;
  }
  LevelRecord Record(Holder holder) const {
    if (holder.player < 0) return {};
    return {holder.time, players[holder.player].name};
  }
  std::uint32_t TotalOf(int player) const { return totals[player]; }
  // A time changes, and with it the player's total, in the same wrapping
  // arithmetic as PenalisedSum.
  void SetTime(int level, int player, std::uint32_t time) {
    const auto counted = [](std::uint32_t t) { return t != 0 ? t : kMissingTimePenalty; };
    totals[player] += counted(time) - counted(times[level][player]);
    times[level][player] = time;
  }
};

// The player an entry is about: by name, the one holding the entry's new
// time first; a player of its own when the book has none of that name.
int PlayerOf(ReplayState& state, const HistoryEntry& entry) {
  if (const std::vector<int>* named = state.Named(entry.name)) {
    for (const int i : *named)
      if (state.times[*entry.level][i] == entry.new_time) return i;
    return named->front();
  }
  const int player = state.Add(entry.name, -1);
  state.SetTime(*entry.level, player, entry.new_time);
  return player;
}

}  // namespace

std::string DateText(HistoryMoment moment) {
  const std::string when = ScriptWhen(moment.when, moment.utc_offset);
  return when.substr(0, when.find('T'));
}

RecordHistory ReplayHistory(const Book& book, std::span<const HistoryEntry> entries) {
  RecordHistory history;
  ReplayState state;
  for (int row = 0; row < kPlayerCount; ++row) {
    state.Add(std::string(NameText(book.PlayerNames[row])), row);
    for (int level = 0; level < kLevelCount; ++level) state.SetTime(level, row, book.TimeTable[row][level]);
  }
  if (entries.empty()) return history;
  history.present = true;
  // The file holds its entries in the order the saves appended them.
  history.first = {entries.front().when, entries.front().utc_offset};
  history.last = {entries.back().when, entries.back().utc_offset};
  const auto is_time_entry = [](const HistoryEntry& entry) {
    return entry.level && *entry.level >= 0 && *entry.level < kLevelCount;
  };

  // From the newest save back: what each save changed is seen as the state
  // after it (where the replay stands) against the state before (once the
  // save's entries are undone). records holds each level's record where the
  // replay stands.
  std::array<Holder, kLevelCount> records;
  for (int level = 0; level < kLevelCount; ++level) records[level] = state.RecordOf(level);
  std::vector<int> levels;
  std::vector<std::pair<int, std::uint32_t>> totals_after;
  std::size_t end = entries.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && entries[begin - 1].when == entries[end - 1].when) --begin;
    const HistoryMoment moment{entries[end - 1].when, entries[end - 1].utc_offset};

    levels.clear();
    totals_after.clear();
    for (std::size_t i = end; i-- > begin;) {
      const HistoryEntry& entry = entries[i];
      if (!entry.level) {
        // A rename, undone: the player takes the name before it back.
        if (const std::vector<int>* named = state.Named(entry.name))
          state.Rename(named->front(), entry.old_name);
        continue;
      }
      if (!is_time_entry(entry)) continue;
      const int level = *entry.level;
      if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
      const int player = PlayerOf(state, entry);
      if (const int row = state.players[player].row; row >= 0) {
        const bool seen = std::any_of(totals_after.begin(), totals_after.end(),
                                      [player](const auto& t) { return t.first == player; });
        if (!seen) totals_after.emplace_back(player, state.TotalOf(player));
        if (entry.new_time != 0 && (entry.old_time == 0 || entry.new_time < entry.old_time))
          history.improvements[row].push_back({moment, level, entry.old_time, entry.new_time});
      }
      state.SetTime(level, player, entry.old_time);
    }

    for (const int level : levels) {
      const LevelRecord after = state.Record(records[level]);
      records[level] = state.RecordOf(level);
      const LevelRecord was = state.Record(records[level]);
      if (was != after) history.steps[level].push_back({moment, after, was});
    }
    for (const auto& [player, total] : totals_after) {
      if (state.TotalOf(player) != total)
        history.totals[state.players[player].row].push_back({moment, total});
    }
    end = begin;
  }

  for (int level = 0; level < kLevelCount; ++level) {
    history.start[level] = state.Record(records[level]);
    std::reverse(history.steps[level].begin(), history.steps[level].end());
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    history.start_totals[row] = state.TotalOf(row);
    std::reverse(history.totals[row].begin(), history.totals[row].end());
    std::reverse(history.improvements[row].begin(), history.improvements[row].end());
  }
  return history;
}

}  // namespace varnatek
