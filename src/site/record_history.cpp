// Replaying the history back from the book.
#include "site/record_history.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "exchange/book_merge.h"
#include "site/compact_history.h"
#include "times/slots.h"

namespace varnatek {
namespace {

// One player as the replay knows it: the name it had at the point the replay
// has reached, and the row it stands in now (none for a player the book no
// longer has).
struct ReplayPlayer {
  std::uint32_t name = 0;  // its number in the names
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
  explicit ReplayState(NameTable& table) : names(table) {}
  NameTable& names;
  std::vector<ReplayPlayer> players;
  std::array<std::vector<std::uint32_t>, kLevelCount> times;
  // The save each time was set in (kSetBeforeHistory: before the oldest).
  std::array<std::vector<int>, kLevelCount> set_in;
  std::vector<std::vector<int>> by_name;  // by the name's number

  const std::string& NameOf(int player) const { return names.Name(players[player].name); }
  std::vector<int>& Named(std::uint32_t name) {
    if (name >= by_name.size()) by_name.resize(names.size());
    return by_name[name];
  }
  int Add(std::uint32_t name, int row) {
    const int player = static_cast<int>(players.size());
    Named(name).push_back(player);
    players.push_back({name, row});
    for (std::vector<std::uint32_t>& level : times) level.push_back(0);
    for (std::vector<int>& level : set_in) level.push_back(kSetBeforeHistory);
    return player;
  }
  void Rename(int player, std::uint32_t name) {
    std::vector<int>& old = Named(players[player].name);
    old.erase(std::find(old.begin(), old.end(), player));
    players[player].name = name;
    std::vector<int>& named = Named(name);
    named.insert(std::upper_bound(named.begin(), named.end(), player), player);
  }
  const std::vector<int>* NamedAny(std::uint32_t name) {
    const std::vector<int>& named = Named(name);
    return named.empty() ? nullptr : &named;
  }
  bool IsRecordRow(int player) const {
    return players[player].row >= 0 && players[player].row < kRecordRowCount;
  }
  bool HasTime(int player) const {
    return std::any_of(times.begin(), times.end(),
                       [player](const auto& level) { return level[player] != 0; });
  }

  // Whether a's time on the level comes before b's by the site's order of
  // ties (both have one, a may be none: -1).
  bool Before(int level, int a, int b) const {
    if (b < 0) return true;
    const std::uint32_t time = times[level][a], other = times[level][b];
    if (time != other) return time < other;
    return TieOrder(IsRecordRow(a), set_in[level][a], a) < TieOrder(IsRecordRow(b), set_in[level][b], b);
  }
  // The best time, and among equal ones by the site's order of ties.
  Holder RecordOf(int level) const {
    const std::vector<std::uint32_t>& level_times = times[level];
    int best = -1;
    for (int player = 0; player < static_cast<int>(level_times.size()); ++player)
      if (level_times[player] != 0 && Before(level, player, best)) best = player;
    return best < 0 ? Holder{} : Holder{level_times[best], best};
  }
  LevelRecord Record(Holder holder) const {
    if (holder.player < 0) return {};
    return {holder.time, NameOf(holder.player)};
  }
  // Whether the player is on the site: a name other than a default one, or
  // a time (RowInUse).
  bool InUse(int player) const { return !IsDefaultName(NameOf(player)) || HasTime(player); }
  void SetTime(int level, int player, std::uint32_t time) { times[level][player] = time; }
};

// The player an entry is about: by name, the one holding the entry's new
// time first; a player of its own when the book has none of that name.
int PlayerOf(ReplayState& state, const CompactEntry& entry) {
  if (const std::vector<int>* named = state.NamedAny(entry.name)) {
    for (const int i : *named)
      if (state.times[entry.level][i] == entry.new_time) return i;
    return named->front();
  }
  const int player = state.Add(entry.name, -1);
  state.SetTime(entry.level, player, entry.new_time);
  return player;
}

// The entries of one save follow one another in the file and share their
// moment, to the millisecond; lines written in whole seconds cannot tell two
// saves in one second apart, and are taken as one.
bool SameSave(const CompactEntry& a, const CompactEntry& b) {
  return a.when_low == b.when_low && a.when_high == b.when_high && a.millisecond == b.millisecond &&
         a.utc_offset == b.utc_offset;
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
  for (const int player : present) addresses.InUse(player, state.NameOf(player));
}

// The addresses last: the rows in use that the history never met take theirs
// by row, and a row whose name the history does not end with (a history that
// is not the book's whole story) is taken as renamed to it.
void GiveRowAddresses(const Book& book, ReplayState& state, AddressGiver& addresses, RecordHistory& history) {
  std::array<bool, kPlayerCount> paged{};
  for (int row = 0; row < kPlayerCount; ++row) {
    const std::string_view name = NameText(book.PlayerNames[row]);
    paged[row] = !name.empty() && RowInUse(book, row);
    if (state.NameOf(row) != name) {
      state.Rename(row, state.names.Number(name));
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
  CompactHistory compact = Compact(entries);
  return ReplayHistory(book, compact);
}

RecordHistory ReplayHistory(const Book& book, CompactHistory& compact) {
  const EntryList& entries = compact.entries;
  RecordHistory history;
  for (auto& row : history.set_in) row.fill(kSetBeforeHistory);
  ReplayState state(compact.names);
  for (int row = 0; row < kPlayerCount; ++row) {
    state.Add(compact.names.Number(NameText(book.PlayerNames[row])), row);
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

  // From the newest save back to the state before the oldest: each entry is
  // undone and the player it is about kept for the way forward again.
  std::vector<int> player_of(entries.size(), -1);
  std::size_t end = entries.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && SameSave(entries[begin - 1], entries[end - 1])) --begin;
    for (std::size_t i = end; i-- > begin;) {
      const CompactEntry& entry = entries[i];
      if (entry.level == kRenameLevel) {
        // A rename, undone: the player takes the name before it back.
        if (const std::vector<int>* named = state.NamedAny(entry.name)) {
          player_of[i] = named->front();
          state.Rename(player_of[i], entry.OldName());
        }
        continue;
      }
      if (entry.level == kOtherLevel) continue;
      const int level = entry.level;
      const int player = player_of[i] = PlayerOf(state, entry);
      if (const int row = state.players[player].row;
          row >= 0 && (entry.cause == ChangeCause::kImport || entry.cause == ChangeCause::kTyped ||
                       entry.cause == ChangeCause::kPlayerFile))
        history.own_times[row] = true;
      state.SetTime(level, player, entry.old_time);
    }
    end = begin;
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
  // The levels a save changed a time on, and the players whose time there it
  // changed: a record is found again among them and its holder, unless the
  // holder's own time changed.
  std::vector<int> levels;
  std::array<std::vector<int>, kLevelCount> changed;
  std::array<bool, kLevelCount> holder_changed{};
  for (std::size_t begin = 0, end = 0, save = 0; begin < entries.size(); begin = end, ++save) {
    end = begin + 1;
    while (end < entries.size() && SameSave(entries[end], entries[begin])) ++end;
    const HistoryMoment moment = MomentOf(entries[begin]);
    levels.clear();
    for (std::size_t i = begin; i < end; ++i) {
      const CompactEntry& entry = entries[i];
      const int player = player_of[i];
      if (player < 0) continue;
      if (entry.level == kRenameLevel) {
        // The name it had keeps an address where it had a page (a player's
        // own name, or a default one that held times).
        if (!addresses.HasAddress(player) && state.InUse(player))
          addresses.InUse(player, state.NameOf(player));
        state.Rename(player, entry.name);
        addresses.Renamed(player, state.NameOf(player), state.InUse(player));
        continue;
      }
      const int level = entry.level;
      if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
        levels.push_back(level);
        changed[level].clear();
        holder_changed[level] = false;
      }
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
        state.set_in[level][player] = static_cast<int>(save);
        changed[level].push_back(player);
        if (player == holders[level].player) holder_changed[level] = true;
      }
      if (!addresses.HasAddress(player) && state.InUse(player))
        addresses.InUse(player, state.NameOf(player));
    }
    std::sort(levels.begin(), levels.end());
    for (const int level : levels) {
      Holder holder;
      if (holder_changed[level] || holders[level].player < 0) {
        holder = state.RecordOf(level);
      } else {
        int best = holders[level].player;
        for (const int player : changed[level])
          if (state.times[level][player] != 0 && state.Before(level, player, best)) best = player;
        holder = {state.times[level][best], best};
      }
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
