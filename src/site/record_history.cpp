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

// The pairs of rows whose order by number a replay's outcome rested on.
struct OrderUsed {
  std::vector<bool> pairs = std::vector<bool>(kPlayerCount * kPlayerCount);
  void Add(int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= kPlayerCount || b >= kPlayerCount) return;
    if (a > b) std::swap(a, b);
    pairs[static_cast<std::size_t>(a * kPlayerCount + b)] = true;
  }
  void AddAll(const std::vector<int>& players) {
    for (std::size_t i = 0; i < players.size(); ++i)
      for (std::size_t j = i + 1; j < players.size(); ++j) Add(players[i], players[j]);
  }
};

// The players with their times where the replay stands, level by level so
// that a level's record is one pass over its times, and by name where each
// player stands (names repeat: a list each).
struct ReplayState {
  explicit ReplayState(NameTable& table, OrderUsed& used) : names(table), order(used) {}
  NameTable& names;
  OrderUsed& order;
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
  // The book's rows as its players 0 to 99, with their times.
  void AddBook(const Book& book) {
    for (int row = 0; row < kPlayerCount; ++row) {
      Add(names.Number(NameText(book.PlayerNames[row])), row);
      for (int level = 0; level < kLevelCount; ++level) SetTime(level, row, book.TimeTable[row][level]);
    }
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
    if (IsRecordRow(a) == IsRecordRow(b) && set_in[level][a] == set_in[level][b]) order.Add(a, b);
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
    state.order.AddAll(*named);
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
std::vector<std::uint8_t> GiveStartAddresses(const ReplayState& state, const std::vector<int>& player_of,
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
  // Those no entry names take theirs by row: where their names' addresses
  // meet, the outcome rests on their order.
  std::vector<std::uint8_t> unnamed;
  std::unordered_map<std::string, std::vector<int>> by_address;
  for (const int player : present) {
    if (first_named[player] != player_of.size() || player >= kPlayerCount) continue;
    unnamed.push_back(static_cast<std::uint8_t>(player));
    by_address[NameAddress(state.NameOf(player))].push_back(player);
  }
  for (const auto& [address, players] : by_address) state.order.AddAll(players);
  return unnamed;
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

namespace {

// The way back over entries[from, end): each entry is undone and the player
// it is about kept, in player_of[i - from], for the way forward again.
void ReplayBack(ReplayState& state, const EntryList& entries, std::size_t from, std::vector<int>& player_of,
                RecordHistory& history) {
  player_of.assign(entries.size() - from, -1);
  std::size_t end = entries.size();
  while (end > from) {
    std::size_t begin = end - 1;
    while (begin > from && SameSave(entries[begin - 1], entries[end - 1])) --begin;
    for (std::size_t i = end; i-- > begin;) {
      const CompactEntry& entry = entries[i];
      int& player = player_of[i - from];
      if (entry.level == kRenameLevel) {
        // A rename, undone: the player takes the name before it back.
        if (const std::vector<int>* named = state.NamedAny(entry.name)) {
          state.order.AddAll(*named);
          player = named->front();
          state.Rename(player, entry.OldName());
        }
        continue;
      }
      if (entry.level == kOtherLevel) continue;
      player = PlayerOf(state, entry);
      if (const int row = state.players[player].row;
          row >= 0 && (entry.cause == ChangeCause::kImport || entry.cause == ChangeCause::kTyped ||
                       entry.cause == ChangeCause::kPlayerFile))
        history.own_times[row] = true;
      state.SetTime(entry.level, player, entry.old_time);
    }
    end = begin;
  }
}

// Where the way forward stands: each level's record holder and record, and
// the saves done.
struct Forward {
  std::array<Holder, kLevelCount> holders;
  std::array<LevelRecord, kLevelCount> records;
  std::size_t saves = 0;
};

// The way forward over entries[from, end), save by save: each save's
// entries are done again, and a level's record is named after the whole
// save, renames and all.
void ReplayForward(ReplayState& state, const EntryList& entries, std::size_t from,
                   const std::vector<int>& player_of, Forward& forward, AddressGiver& addresses,
                   RecordHistory& history) {
  const auto row_of = [&state](const Holder& holder) {
    return holder.player < 0 ? -1 : state.players[holder.player].row;
  };
  // The levels a save changed a time on, and the players whose time there it
  // changed: a record is found again among them and its holder, unless the
  // holder's own time changed.
  std::vector<int> levels;
  std::array<std::vector<int>, kLevelCount> changed;
  std::array<bool, kLevelCount> holder_changed{};
  for (std::size_t begin = from, end = from; begin < entries.size(); begin = end, ++forward.saves) {
    end = begin + 1;
    while (end < entries.size() && SameSave(entries[end], entries[begin])) ++end;
    const HistoryMoment moment = MomentOf(entries[begin]);
    const int save = static_cast<int>(forward.saves);
    levels.clear();
    for (std::size_t i = begin; i < end; ++i) {
      const CompactEntry& entry = entries[i];
      const int player = player_of[i - from];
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
        state.set_in[level][player] = save;
        changed[level].push_back(player);
        if (player == forward.holders[level].player) holder_changed[level] = true;
      }
      if (!addresses.HasAddress(player) && state.InUse(player))
        addresses.InUse(player, state.NameOf(player));
    }
    std::sort(levels.begin(), levels.end());
    for (const int level : levels) {
      Holder holder;
      if (holder_changed[level] || forward.holders[level].player < 0) {
        holder = state.RecordOf(level);
      } else {
        int best = forward.holders[level].player;
        for (const int player : changed[level])
          if (state.times[level][player] != 0 && state.Before(level, player, best)) best = player;
        holder = {state.times[level][best], best};
      }
      if (holder == forward.holders[level]) continue;
      const LevelRecord record = state.Record(holder);
      history.steps[level].push_back(
          {moment, record, forward.records[level], row_of(holder), row_of(forward.holders[level])});
      forward.holders[level] = holder;
      forward.records[level] = record;
    }
  }
}

// What the replay leaves for the next one: the state before the book's
// names are given.
void Carry(const Book& book, const ReplayState& state, const Forward& forward, const AddressGiver& addresses,
           const OrderUsed& order, std::vector<std::uint8_t> unnamed, ReplayCarry& carry) {
  for (int row = 0; row < kPlayerCount; ++row) {
    carry.book_names[row] = NameText(book.PlayerNames[row]);
    carry.book_times[row] = book.TimeTable[row];
  }
  carry.names.clear();
  carry.rows.clear();
  for (std::size_t player = 0; player < state.players.size(); ++player) {
    carry.names.push_back(state.NameOf(static_cast<int>(player)));
    carry.rows.push_back(state.players[player].row);
  }
  carry.times = state.times;
  carry.set_in = state.set_in;
  for (int level = 0; level < kLevelCount; ++level) {
    carry.holder_times[level] = forward.holders[level].time;
    carry.holders[level] = forward.holders[level].player;
  }
  carry.records = forward.records;
  carry.addresses = addresses;
  carry.saves = forward.saves;
  carry.ordered.clear();
  for (int a = 0; a < kPlayerCount; ++a)
    for (int b = a + 1; b < kPlayerCount; ++b)
      if (order.pairs[static_cast<std::size_t>(a * kPlayerCount + b)])
        carry.ordered.emplace_back(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
  carry.unnamed_at_start = std::move(unnamed);
}

// The end of every replay: the rows' saves, and the addresses as the book
// names the rows.
void Finish(const Book& book, ReplayState& state, AddressGiver& addresses, RecordHistory& history) {
  for (int row = 0; row < kPlayerCount; ++row)
    for (int level = 0; level < kLevelCount; ++level) history.set_in[row][level] = state.set_in[level][row];
  GiveRowAddresses(book, state, addresses, history);
}

}  // namespace

RecordHistory ReplayHistory(const Book& book, CompactHistory& compact, ReplayCarry* carry) {
  const EntryList& entries = compact.entries;
  RecordHistory history;
  for (auto& row : history.set_in) row.fill(kSetBeforeHistory);
  OrderUsed order;
  ReplayState state(compact.names, order);
  state.AddBook(book);
  AddressGiver addresses;
  if (entries.empty()) {
    GiveRowAddresses(book, state, addresses, history);
    return history;
  }
  history.present = true;
  // The file holds its entries in the order the saves appended them.
  history.first = MomentOf(entries.front());
  history.last = MomentOf(entries.back());

  // From the newest save back to the state before the oldest, then forward
  // again from the records there.
  std::vector<int> player_of;
  ReplayBack(state, entries, 0, player_of, history);
  Forward forward;
  for (int level = 0; level < kLevelCount; ++level) {
    forward.holders[level] = state.RecordOf(level);
    history.start[level] = state.Record(forward.holders[level]);
    const int holder = forward.holders[level].player;
    history.start_rows[level] = holder < 0 ? -1 : state.players[holder].row;
  }
  forward.records = history.start;
  std::vector<std::uint8_t> unnamed = GiveStartAddresses(state, player_of, addresses);
  ReplayForward(state, entries, 0, player_of, forward, addresses, history);
  if (carry != nullptr) Carry(book, state, forward, addresses, order, std::move(unnamed), *carry);
  Finish(book, state, addresses, history);
  return history;
}

bool ReplayOnward(const Book& book, CompactHistory& added, ReplayCarry& carry, RecordHistory& history) {
  const EntryList& entries = added.entries;
  const std::size_t players = carry.names.size();
  if (!history.present || players < static_cast<std::size_t>(kPlayerCount)) return false;
  // The added entries undone from the book: it must come back to the
  // carry's, no player of its own made on the way.
  OrderUsed order;
  ReplayState back(added.names, order);
  back.AddBook(book);
  RecordHistory added_history;
  std::vector<int> player_of;
  ReplayBack(back, entries, 0, player_of, added_history);
  if (back.players.size() != static_cast<std::size_t>(kPlayerCount)) return false;
  if (!entries.empty() && history.last.when == entries.front().When() &&
      history.last.millisecond == entries.front().millisecond &&
      history.last.utc_offset == entries.front().utc_offset)
    return false;  // the first added entry belongs to the carry's last save
  // The row each of the carry's rows stands in now: the record rows stay,
  // the others match by name and times, the lower row first among equals.
  std::vector<int> number(players);
  for (std::size_t player = 0; player < players; ++player) number[player] = static_cast<int>(player);
  std::array<bool, kPlayerCount> taken{};
  const auto same = [&](int now, int was) {
    if (back.NameOf(now) != carry.book_names[was]) return false;
    for (int level = 0; level < kLevelCount; ++level)
      if (back.times[level][now] != carry.book_times[was][level]) return false;
    return true;
  };
  for (int now = 0; now < kPlayerCount; ++now) {
    int was = -1;
    if (now < kRecordRowCount) {
      if (same(now, now)) was = now;
    } else {
      for (int row = kRecordRowCount; row < kPlayerCount && was < 0; ++row)
        if (!taken[row] && same(now, row)) was = row;
    }
    if (was < 0) return false;
    taken[was] = true;
    number[was] = now;
  }
  for (const auto& [a, b] : carry.ordered)
    if (number[a] > number[b]) return false;
  // A player on the site before the oldest entry that only an added entry
  // names would have taken its address in another order.
  for (const std::uint8_t row : carry.unnamed_at_start)
    if (std::find(player_of.begin(), player_of.end(), number[row]) != player_of.end()) return false;

  // The carry's state, its players numbered by the rows they stand in now.
  ReplayState state(added.names, order);
  std::vector<int> old_of(players);
  for (std::size_t player = 0; player < players; ++player) old_of[number[player]] = static_cast<int>(player);
  for (std::size_t player = 0; player < players; ++player) {
    const int was = old_of[player];
    const int row = carry.rows[was] < 0 ? -1 : static_cast<int>(player);
    state.Add(added.names.Number(carry.names[was]), row);
    for (int level = 0; level < kLevelCount; ++level) {
      state.times[level][player] = carry.times[level][was];
      state.set_in[level][player] = carry.set_in[level][was];
    }
  }
  for (const auto& [a, b] : carry.ordered) order.Add(number[a], number[b]);
  Forward forward;
  for (int level = 0; level < kLevelCount; ++level) {
    const int holder = carry.holders[level];
    forward.holders[level] = {carry.holder_times[level], holder < 0 ? -1 : number[holder]};
  }
  forward.records = carry.records;
  forward.saves = carry.saves;
  AddressGiver addresses = std::move(carry.addresses);
  addresses.Renumber(number);
  // What the history holds by row, in the rows of now.
  const auto row_now = [&](int row) { return row < 0 ? -1 : number[row]; };
  RecordHistory onward;
  onward.present = true;
  onward.first = history.first;
  onward.last = entries.empty() ? history.last : MomentOf(entries.back());
  onward.start = history.start;
  for (int level = 0; level < kLevelCount; ++level) {
    onward.start_rows[level] = row_now(history.start_rows[level]);
    onward.steps[level] = std::move(history.steps[level]);
    for (RecordStep& step : onward.steps[level]) {
      step.row = row_now(step.row);
      step.was_row = row_now(step.was_row);
    }
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    onward.improvements[number[row]] = std::move(history.improvements[row]);
    onward.own_times[number[row]] = history.own_times[row] || added_history.own_times[number[row]];
  }
  for (auto& row : onward.set_in) row.fill(kSetBeforeHistory);
  std::vector<std::uint8_t> unnamed;
  for (const std::uint8_t row : carry.unnamed_at_start) unnamed.push_back(static_cast<std::uint8_t>(number[row]));
  ReplayForward(state, entries, 0, player_of, forward, addresses, onward);
  Carry(book, state, forward, addresses, order, std::move(unnamed), carry);
  Finish(book, state, addresses, onward);
  history = std::move(onward);
  return true;
}

}  // namespace varnatek
