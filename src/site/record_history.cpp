// Replaying the history back from the book.
#include "site/record_history.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "exchange/book_merge.h"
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
  friend bool operator==(const Holder&, const Holder&) = default;
};

// The players with their times where the replay stands, level by level so
// that a level's record is one pass over its times, and by name where each
// player stands (names repeat: a list each).
struct ReplayState {
  std::vector<ReplayPlayer> players;
  std::array<std::vector<std::uint32_t>, kLevelCount> times;
  // The save each time was set in (kSetBeforeHistory: before the oldest).
  std::array<std::vector<int>, kLevelCount> set_in;
  std::vector<std::uint32_t> totals;  // each player's sum over all levels
  std::unordered_map<std::string, std::vector<int>> by_name;

  int Add(std::string name, int row) {
    const int player = static_cast<int>(players.size());
    by_name[name].push_back(player);
    players.push_back({std::move(name), row});
    for (std::vector<std::uint32_t>& level : times) level.push_back(0);
    for (std::vector<int>& level : set_in) level.push_back(kSetBeforeHistory);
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
  bool HasTime(int player) const {
    return std::any_of(times.begin(), times.end(),
                       [player](const auto& level) { return level[player] != 0; });
  }

  // The best time, and among equal ones by the site's order of ties.
  Holder RecordOf(int level) const {
    const std::vector<std::uint32_t>& level_times = times[level];
    const auto key = [&](int player) { return TieOrder(IsRecordRow(player), set_in[level][player], player); };
    Holder holder;
    for (int player = 0; player < static_cast<int>(level_times.size()); ++player) {
      const std::uint32_t time = level_times[player];
      if (time == 0) continue;
      if (holder.player < 0 || time < holder.time ||
          (time == holder.time && key(player) < key(holder.player)))
        holder = {time, player};
    }
    return holder;
  }
  LevelRecord Record(Holder holder) const {
    if (holder.player < 0) return {};
    return {holder.time, players[holder.player].name};
  }
  std::uint32_t TotalOf(int player) const { return totals[player]; }
  // Whether the player is on the site: a name other than a default one, or
  // a time (RowInUse).
  bool InUse(int player) const { return !IsDefaultName(players[player].name) || HasTime(player); }
  // A time changes, and with it the player's total, in the same wrapping
  // arithmetic as PenalisedSum.
  void SetTime(int level, int player, std::uint32_t time) {
    totals[player] += PenalisedTime(time) - PenalisedTime(times[level][player]);
    times[level][player] = time;
  }
};

// Of the players, the one holding the entry's new time first (a time entry),
// or the first.
int Choose(const ReplayState& state, const std::vector<int>& players, const HistoryEntry& entry) {
  if (entry.level)
    for (const int i : players)
      if (state.times[*entry.level][i] == entry.new_time) return i;
  return players.front();
}

// A merged history can hold a save made on another keeper's copy, which
// renamed a player that the other keeper renamed too: going back, the
// replay meets the save with the player under another name, one that the
// renames older than the save tie to the save's (the player's name before
// the save, or one the other keeper gave it). The renames of the history,
// by both their names, lead from one name to those it is tied to.
class OtherCopies {
 public:
  explicit OtherCopies(std::span<const HistoryEntry> entries) : entries_(entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].level) continue;
      renames_[entries[i].old_name].push_back(i);
      renames_[entries[i].name].push_back(i);
    }
  }

  // The players the save [begin, end) can be about under name, which the
  // replay has no player of: where the save renames one from or to name,
  // those under the rename's old name, or else under the name nearest to it
  // among those the older renames tie to it. None where the save renames no
  // one from or to name, or no player has such a name.
  const std::vector<int>* Renamed(const ReplayState& state, std::size_t begin, std::size_t end,
                                  const std::string& name) const {
    for (std::size_t i = begin; i < end; ++i) {
      const HistoryEntry& entry = entries_[i];
      if (entry.level || (entry.name != name && entry.old_name != name)) continue;
      if (const std::vector<int>* named = state.Named(entry.old_name)) return named;
      // The names tied to the old name, the newest renames first, and few:
      // a history of many such saves is not read over and over.
      std::vector<const std::string*> tied{&entry.old_name};
      int looked = 0;
      for (std::size_t at = 0; at < tied.size(); ++at) {
        const auto it = renames_.find(*tied[at]);
        if (it == renames_.end()) continue;
        const std::vector<std::size_t>& renames = it->second;
        for (auto k = std::lower_bound(renames.begin(), renames.end(), begin); k != renames.begin();) {
          if (++looked > kMostLooked) return nullptr;
          const HistoryEntry& rename = entries_[*--k];
          const std::string& other = rename.name == *tied[at] ? rename.old_name : rename.name;
          if (const std::vector<int>* named = state.Named(other)) return named;
          if (std::none_of(tied.begin(), tied.end(), [&](const std::string* t) { return *t == other; }))
            tied.push_back(&other);
        }
      }
      return nullptr;
    }
    return nullptr;
  }

 private:
  static constexpr int kMostLooked = 64;
  std::span<const HistoryEntry> entries_;
  // By name, the renames from it or to it, in the order of the file.
  std::unordered_map<std::string, std::vector<std::size_t>> renames_;
};

// The player an entry of a save is about: by name, the one holding the
// entry's new time first; one the save renamed to the name on another copy
// where the replay has none of that name; a player of its own where neither.
int PlayerOf(ReplayState& state, const OtherCopies& others, std::size_t begin, std::size_t end,
             const HistoryEntry& entry) {
  if (const std::vector<int>* named = state.Named(entry.name)) return Choose(state, *named, entry);
  if (const std::vector<int>* renamed = others.Renamed(state, begin, end, entry.name))
    return Choose(state, *renamed, entry);
  const int player = state.Add(entry.name, -1);
  state.SetTime(*entry.level, player, entry.new_time);
  return player;
}

// The entries of one save follow one another in the file and share their
// moment, to the millisecond; lines written in whole seconds cannot tell two
// saves in one second apart, and are taken as one.
bool SameSave(const HistoryEntry& a, const HistoryEntry& b) {
  return a.when == b.when && a.millisecond == b.millisecond && a.utc_offset == b.utc_offset;
}

// The players on the site before the oldest entry take their addresses
// first: those the history names in the order it first names them, then the
// others by row. Any other player takes one where the history brings it in.
void GiveStartAddresses(const ReplayState& state, const std::vector<int>& player_of,
                        AddressGiver& addresses) {
  std::vector<std::size_t> first_named(state.players.size(), player_of.size());
  for (std::size_t i = player_of.size(); i-- > 0;)
    if (player_of[i] >= 0) first_named[static_cast<std::size_t>(player_of[i])] = i;
  std::vector<int> present;
  for (int player = 0; player < static_cast<int>(state.players.size()); ++player)
    if (state.InUse(player)) present.push_back(player);
  std::stable_sort(present.begin(), present.end(),
                   [&](int a, int b) { return first_named[a] < first_named[b]; });
  for (const int player : present) addresses.InUse(player, state.players[player].name);
}

// The addresses last: the rows in use that the history never met take theirs
// by row, and a row whose name the history does not end with (a history that
// is not the book's whole story) is taken as renamed to it.
void GiveRowAddresses(const Book& book, ReplayState& state, AddressGiver& addresses, RecordHistory& history) {
  std::array<bool, kPlayerCount> paged{};
  for (int row = 0; row < kPlayerCount; ++row) {
    const std::string_view name = NameText(book.PlayerNames[row]);
    paged[row] = !name.empty() && RowInUse(book, row);
    if (state.players[row].name != name) {
      state.Rename(row, std::string(name));
      addresses.Renamed(row, name, paged[row]);
    } else if (paged[row]) {
      addresses.InUse(row, name);
    }
  }
  std::vector<int> row_of(state.players.size());
  for (std::size_t player = 0; player < row_of.size(); ++player) row_of[player] = state.players[player].row;
  history.addresses = addresses.Finish(row_of, paged);
}

}  // namespace

std::string DateText(HistoryMoment moment) {
  const std::string when = ScriptWhen(moment);
  return when.substr(0, when.find('T'));
}

std::vector<RecordFall> RecordFalls(const RecordHistory& history) {
  std::vector<RecordFall> falls;
  for (int level = 0; level < kLevelCount; ++level) {
    for (const RecordStep& step : history.steps[level]) {
      const bool fell = step.record.time != 0 && (step.was.time == 0 || step.record.time < step.was.time);
      if (fell) falls.push_back({level, &step});
    }
  }
  std::stable_sort(falls.begin(), falls.end(), [](const RecordFall& a, const RecordFall& b) {
    return MomentMilliseconds(a.step->moment.when, a.step->moment.millisecond) >
           MomentMilliseconds(b.step->moment.when, b.step->moment.millisecond);
  });
  return falls;
}

RecordHistory ReplayHistory(const Book& book, std::span<const HistoryEntry> entries) {
  RecordHistory history;
  for (auto& row : history.set_in) row.fill(kSetBeforeHistory);
  ReplayState state;
  for (int row = 0; row < kPlayerCount; ++row) {
    state.Add(std::string(NameText(book.PlayerNames[row])), row);
    for (int level = 0; level < kLevelCount; ++level) state.SetTime(level, row, book.TimeTable[row][level]);
  }
  AddressGiver addresses;
  if (entries.empty()) {
    GiveRowAddresses(book, state, addresses, history);
    return history;
  }
  history.present = true;
  // The file holds its entries in the order the saves appended them.
  history.first = MomentOf(entries.front());
  history.last = MomentOf(entries.back());
  const auto is_time_entry = [](const HistoryEntry& entry) {
    return entry.level && *entry.level >= 0 && *entry.level < kLevelCount;
  };

  // From the newest save back to the state before the oldest: each entry is
  // undone and the player it is about kept for the way forward again. What a
  // save did to a player's total and times is seen here, as the state after
  // it (where the replay stands) against the state before.
  std::vector<int> player_of(entries.size(), -1);
  const OtherCopies others(entries);
  std::vector<std::pair<std::size_t, std::size_t>> saves;  // [begin, end) of each, newest first
  std::vector<std::pair<int, std::uint32_t>> totals_after;
  std::size_t end = entries.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && SameSave(entries[begin - 1], entries[end - 1])) --begin;
    saves.emplace_back(begin, end);
    const HistoryMoment moment = MomentOf(entries[end - 1]);

    totals_after.clear();
    for (std::size_t i = end; i-- > begin;) {
      const HistoryEntry& entry = entries[i];
      if (!entry.level) {
        // A rename, undone: the player takes the name before it back. One
        // made on another copy keeps the name it has here, which the older
        // entries name it by.
        if (const std::vector<int>* named = state.Named(entry.name)) {
          player_of[i] = named->front();
          state.Rename(player_of[i], entry.old_name);
        } else if (const std::vector<int>* renamed = others.Renamed(state, begin, end, entry.name)) {
          player_of[i] = renamed->front();
        }
        continue;
      }
      if (!is_time_entry(entry)) continue;
      const int level = *entry.level;
      const int player = player_of[i] = PlayerOf(state, others, begin, end, entry);
      if (const int row = state.players[player].row; row >= 0) {
        const bool seen = std::any_of(totals_after.begin(), totals_after.end(),
                                      [player](const auto& t) { return t.first == player; });
        if (!seen) totals_after.emplace_back(player, state.TotalOf(player));
        if (entry.cause == ChangeCause::kImport || entry.cause == ChangeCause::kTyped ||
            entry.cause == ChangeCause::kPlayerFile)
          history.own_times[row] = true;
      }
      state.SetTime(level, player, entry.old_time);
    }
    for (const auto& [player, total] : totals_after) {
      if (state.TotalOf(player) != total)
        history.totals[state.players[player].row].push_back({moment, total});
    }
    end = begin;
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    history.start_totals[row] = state.TotalOf(row);
    std::reverse(history.totals[row].begin(), history.totals[row].end());
  }

  // From the oldest save forward: each save's entries are done again, and a
  // level's record is named after the whole save, renames and all.
  std::array<Holder, kLevelCount> holders;
  for (int level = 0; level < kLevelCount; ++level) {
    holders[level] = state.RecordOf(level);
    history.start[level] = state.Record(holders[level]);
  }
  std::array<LevelRecord, kLevelCount> records = history.start;
  const auto row_of = [&state](const Holder& holder) {
    return holder.player < 0 ? -1 : state.players[holder.player].row;
  };
  for (int level = 0; level < kLevelCount; ++level) history.start_rows[level] = row_of(holders[level]);
  GiveStartAddresses(state, player_of, addresses);
  std::vector<int> levels;
  for (int save = 0; save < static_cast<int>(saves.size()); ++save) {
    const auto [begin, end] = saves[saves.size() - 1 - save];
    const HistoryMoment moment = MomentOf(entries[begin]);
    levels.clear();
    for (std::size_t i = begin; i < end; ++i) {
      const HistoryEntry& entry = entries[i];
      const int player = player_of[i];
      if (player < 0) continue;
      if (!entry.level) {
        // The name it had keeps an address where it had a page (a player's
        // own name, or a default one that held times).
        if (!addresses.HasAddress(player) && state.InUse(player))
          addresses.InUse(player, state.players[player].name);
        state.Rename(player, entry.name);
        addresses.Renamed(player, entry.name, state.InUse(player));
        continue;
      }
      const int level = *entry.level;
      // An entry made on another keeper's copy of the book (a merged
      // history) can start from a time the replay no longer has there: the
      // slot then ends as the merge of the two copies left it.
      const std::uint32_t time = state.times[level][player];
      const std::uint32_t merged = MergeSlot(&entry.old_time, time, entry.new_time);
      if (merged != time) {
        if (const int row = state.players[player].row;
            row >= 0 && merged != 0 && (time == 0 || merged < time))
          history.improvements[row].push_back({moment, level, time, merged});
        state.SetTime(level, player, merged);
        state.set_in[level][player] = save;
      }
      if (!addresses.HasAddress(player) && state.InUse(player))
        addresses.InUse(player, state.players[player].name);
      if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
    }
    std::sort(levels.begin(), levels.end());
    for (const int level : levels) {
      const Holder holder = state.RecordOf(level);
      if (holder == holders[level]) continue;
      const LevelRecord record = state.Record(holder);
      history.steps[level].push_back(
          {moment, record, records[level], row_of(holder), row_of(holders[level])});
      holders[level] = holder;
      records[level] = record;
    }
  }
  for (int row = 0; row < kPlayerCount; ++row)
    for (int level = 0; level < kLevelCount; ++level) history.set_in[row][level] = state.set_in[level][row];
  GiveRowAddresses(book, state, addresses, history);
  return history;
}

}  // namespace varnatek
