// The players followed through a session, by the identity each had in the
// stored book: the row it held there.
#include "book/change_tracker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "book/player_match.h"

namespace varnatek {

// Every table is indexed by player, the row the player held in the stored
// book; origin maps the rows of the book now to those players.
struct ChangeTracker::State {
  RowMoves origin = RowsInOrder();
  // The change that last touched each player's level slot: its number in the
  // session (0: none yet) and its cause.
  std::array<std::array<std::uint32_t, kLevelCount>, kPlayerCount> change{};
  std::array<std::array<ChangeCause, kLevelCount>, kPlayerCount> cause{};
  // Every change of a name, in the order made.
  struct NameChange {
    std::uint8_t player;
    std::uint32_t change;
    std::string name;
  };
  std::vector<NameChange> names;
  std::uint32_t changes = 0;
  // The book as the last command left it, for what the next one changes.
  std::array<TimeRow, kPlayerCount> times{};
  std::array<PlayerName, kPlayerCount> player_names{};
};

ChangeTracker::ChangeTracker(const Book& stored) : state_(std::make_unique<State>()) { Reset(stored); }

ChangeTracker::ChangeTracker(const Book& stored, const Book& taken_up) : ChangeTracker(stored) {
  state_->origin = MatchPlayers(stored, taken_up).before_row;
  // The stored book as the journal's rows hold its players, so that the
  // journal's changes are seen as one command of cause kSession.
  for (int row = 0; row < kPlayerCount; ++row) {
    state_->times[row] = stored.TimeTable[state_->origin[row]];
    state_->player_names[row] = stored.PlayerNames[state_->origin[row]];
  }
  AfterCommand(ChangeCause::kSession, taken_up);
}

ChangeTracker::~ChangeTracker() = default;

void ChangeTracker::Reset(const Book& book) {
  State& s = *state_;
  s.origin = RowsInOrder();
  for (auto& row : s.change) row.fill(0);
  s.names.clear();
  s.changes = 0;
  s.times = book.TimeTable;
  s.player_names = book.PlayerNames;
}

void ChangeTracker::AfterCommand(ChangeCause cause, const Book& book, const RowMoves& moved,
                                 const LoweredSlots& lowered) {
  State& s = *state_;
  const bool in_place = moved == RowsInOrder();
  if (in_place && s.times == book.TimeTable && s.player_names == book.PlayerNames) return;
  if (!in_place) {
    RowMoves origin{};
    std::array<TimeRow, kPlayerCount> times;
    std::array<PlayerName, kPlayerCount> player_names;
    for (int row = 0; row < kPlayerCount; ++row) {
      origin[row] = s.origin[moved[row]];
      times[row] = s.times[moved[row]];
      player_names[row] = s.player_names[moved[row]];
    }
    s.origin = origin;
    s.times = times;
    s.player_names = player_names;
  }
  const std::uint32_t change = ++s.changes;
  for (int row = 0; row < kPlayerCount; ++row) {
    const std::uint8_t player = s.origin[row];
    const std::string_view name = NameText(book.PlayerNames[row]);
    if (NameText(s.player_names[row]) != name) s.names.push_back({player, change, std::string(name)});
    for (int level = 0; level < kLevelCount; ++level) {
      if (s.times[row][level] == book.TimeTable[row][level]) continue;
      s.change[player][level] = change;
      s.cause[player][level] = row < kRecordRowCount && lowered[row][level] ? ChangeCause::kRecord : cause;
    }
  }
  s.times = book.TimeTable;
  s.player_names = book.PlayerNames;
}

std::vector<HistoryEntry> ChangeTracker::Entries(const Book& stored, const Book& now, HistoryTime at) const {
  const State& s = *state_;
  // The name of a time: a time set carries the name the player had just
  // after the change (a player file names the player whose times it
  // brings), a time removed the name it had just before (Shift-R empties the
  // name with the times).
  auto name_at = [&](std::uint8_t player, std::uint32_t change, bool removed) {
    std::string name(NameText(stored.PlayerNames[player]));
    for (const State::NameChange& n : s.names)
      if (n.player == player && (removed ? n.change < change : n.change <= change)) name = n.name;
    return name;
  };
  auto last_name_change = [&](std::uint8_t player) {
    std::uint32_t change = 0;
    for (const State::NameChange& n : s.names)
      if (n.player == player) change = n.change;
    return change;
  };
  struct Sorted {
    std::uint32_t change;
    int row;
    int level;  // -1 for a rename, which comes before the times of its change
    HistoryEntry entry;
  };
  std::vector<Sorted> sorted;
  for (int row = 0; row < kPlayerCount; ++row) {
    const std::uint8_t player = s.origin[row];
    const std::string_view old_name = NameText(stored.PlayerNames[player]);
    const std::string_view new_name = NameText(now.PlayerNames[row]);
    if (old_name != new_name) {
      HistoryEntry e{at.when,      at.utc_offset,         ChangeCause::kRenamed,
                     std::nullopt, std::string(new_name), std::string(old_name)};
      e.millisecond = at.millisecond;
      sorted.push_back({last_name_change(player), row, -1, std::move(e)});
    }
    for (int level = 0; level < kLevelCount; ++level) {
      const std::uint32_t old_time = stored.TimeTable[player][level];
      const std::uint32_t new_time = now.TimeTable[row][level];
      if (old_time == new_time) continue;
      // A change no command was seen to make has no cause the session knows.
      const std::uint32_t change = s.change[player][level];
      HistoryEntry e;
      e.when = at.when;
      e.utc_offset = at.utc_offset;
      e.millisecond = at.millisecond;
      e.cause = change != 0 ? s.cause[player][level] : ChangeCause::kSession;
      e.level = level;
      e.name = change != 0 ? name_at(player, change, new_time == 0) : std::string(new_name);
      e.old_time = old_time;
      e.new_time = new_time;
      sorted.push_back({change, row, level, std::move(e)});
    }
  }
  std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
    return std::tie(a.change, a.row, a.level) < std::tie(b.change, b.row, b.level);
  });
  std::vector<HistoryEntry> entries;
  entries.reserve(sorted.size());
  for (Sorted& e : sorted) entries.push_back(std::move(e.entry));
  return entries;
}

}  // namespace varnatek
