// What the history file tells the site: each level's record over the dates it
// fell and each player's improvements, found by replaying the history back
// from the book as it stands (the file holds the changes, the book the end).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "site/player_addresses.h"

namespace varnatek {

struct CompactHistory;

// A moment as the history wrote it: the time and the offset of its zone.
using HistoryMoment = HistoryTime;

// The date of a moment in its own zone, "2026-12-22".
std::string DateText(HistoryMoment moment);

// A level's record and who holds it (the name the holder had right after the
// save that set it, CP437): the best time of the level, held by whoever set
// it first, and a player's rather than a record row's where both have it.
// Time 0: no one has a time there.
struct LevelRecord {
  std::uint32_t time = 0;
  std::string holder;
  friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

// A change of a level's record: the record after it, and the one before;
// the rows their holders stand in now (-1: a player the book no longer has).
struct RecordStep {
  HistoryMoment moment;
  LevelRecord record;
  LevelRecord was;
  int row = -1;
  int was_row = -1;
};

// A time of a player that got better (or came first), on a level.
struct Improvement {
  HistoryMoment moment;
  int level = 0;
  std::uint32_t old_time = 0;
  std::uint32_t new_time = 0;
};

// The save a row's time was set in, counted from the oldest save on; a time
// the history does not tell the save of (it stood before the oldest entry).
inline constexpr int kSetBeforeHistory = -1;

struct RecordHistory {
  bool present = false;  // the history holds at least one entry
  HistoryMoment first;   // its oldest and newest entries
  HistoryMoment last;
  // Each level's record at the oldest entry, and every change after it.
  std::array<LevelRecord, kLevelCount> start{};
  std::array<int, kLevelCount> start_rows{};  // the rows its holders stand in now, as a step's
  std::array<std::vector<RecordStep>, kLevelCount> steps;
  // By the row a player stands in now: the improvements, oldest first.
  std::array<std::vector<Improvement>, kPlayerCount> improvements;
  // By row and level: the save the row's time there was set in, so that
  // equal times can be told apart by who had the time first.
  std::array<std::array<int, kLevelCount>, kPlayerCount> set_in;
  // The address of each row's page, and the addresses its player had under
  // former names (player_addresses.h), given as the history met the players.
  PlayerAddresses addresses;
  // By row: the history holds a time of the row's own (an import, a typed
  // time or a player file under its name), so that a record row named and
  // played as a player keeps the page it had.
  std::array<bool, kPlayerCount> own_times{};
};

// The order of equal times, on a record and in a ranking: a player before a
// record row (which never takes the credit from a player), then whoever set
// it first (since: smaller is sooner), then the lower number.
inline auto TieOrder(bool record_row, std::int64_t since, int number) {
  return std::tuple(record_row, since, number);
}

// A fall of a level's record: a first time there, or one faster than the
// record.
struct RecordFall {
  int level;
  const RecordStep* step;
};

// Every fall of the history's records, newest first, and in one save by
// level; they point into history.
std::vector<RecordFall> RecordFalls(const RecordHistory& history);

// What a replay leaves for a later one to go on from, with the history it
// made (its addresses and set_in aside, which the book gives anew): the book
// it replayed back from, the players where the newest entry left them, and
// what the replay's outcome rests on beside the entries, so that a replay of
// the same history with entries after it can be told to come out the same
// without the entries before them.
struct ReplayCarry {
  // The book, row by row.
  std::array<std::string, kPlayerCount> book_names;
  std::array<TimeRow, kPlayerCount> book_times{};
  // Every player of the replay: its name, the row it stood in (-1: none),
  // and by level its time and the save it was set in.
  std::vector<std::string> names;
  std::vector<int> rows;
  std::array<std::vector<std::uint32_t>, kLevelCount> times;
  std::array<std::vector<int>, kLevelCount> set_in;
  // Each level's record holder (-1: none) and record.
  std::array<std::uint32_t, kLevelCount> holder_times{};
  std::array<int, kLevelCount> holders{};
  std::array<LevelRecord, kLevelCount> records;
  AddressGiver addresses;
  std::uint64_t saves = 0;
  // Pairs of rows, the lower first, whose order the replay's outcome rests
  // on (equal times, names that two players hold); and the rows on the site
  // before the oldest entry that no entry names.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> ordered;
  std::vector<std::uint8_t> unnamed_at_start;
};

// Entries of one save share their moment and are taken together, so that a
// record that a player and a record row reach in one import is the player's,
// and a player renamed in the save that sets a record is named by the new
// name. An equal time takes no record from the one who had it first.
// A time entry that names no player of the book (a player since emptied or
// renamed without a rename entry) stands for a player of its own. The
// players' addresses are given on the way forward, oldest save first.
RecordHistory ReplayHistory(const Book& book, std::span<const HistoryEntry> entries);
// The same for the history held compactly; the book's names are added to
// its names.
RecordHistory ReplayHistory(const Book& book, CompactHistory& history, ReplayCarry* carry = nullptr);

// The replay of a history that is carry's and history's with the entries
// of added after them, for the book as it stands: history and carry become
// what ReplayHistory gives of the whole, byte for byte, and true; or false,
// where that cannot be told without the entries before (the book does not
// come back to the carry's by undoing the added entries, up to an order of
// the rows that keeps every order the outcome rests on), and both are then
// of no use.
bool ReplayOnward(const Book& book, CompactHistory& added, ReplayCarry& carry, RecordHistory& history);

}  // namespace varnatek
