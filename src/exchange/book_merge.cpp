// The merge of two books: the players matched by name through the renames,
// their slots merged, the rows given out, and the import's last steps.
#include "exchange/book_merge.h"

#include <algorithm>
#include <map>
#include <set>

#include "book/script_form.h"
#include "exchange/ordering.h"
#include "exchange/ranking.h"

namespace varnatek {
namespace {

constexpr int kNoRow = -1;

bool HasTime(const TimeRow& times) {
  return std::any_of(times.begin(), times.begin() + kLevelCount, [](std::uint32_t t) { return t != 0; });
}

// The better of two times of one slot: a time beats none.
std::uint32_t Better(std::uint32_t a, std::uint32_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

}  // namespace

std::uint32_t MergeSlot(const std::uint32_t* base, std::uint32_t ours, std::uint32_t theirs) {
  if (ours == theirs) return ours;
  if (!base) return Better(ours, theirs);
  if (ours == *base) return theirs;
  if (theirs == *base) return ours;
  return Better(ours, theirs);
}

namespace {

TimeRow MergeTimes(const TimeRow* base, const TimeRow& ours, const TimeRow& theirs) {
  TimeRow merged = ours;
  for (int slot = 0; slot < kLevelCount; ++slot)
    merged[slot] = MergeSlot(base ? &(*base)[slot] : nullptr, ours[slot], theirs[slot]);
  return merged;
}

std::string Shown(std::string_view name) { return "\"" + ScriptName(name) + "\""; }

// The players of one book: each name in use on rows 2 to 99, and its row.
struct Players {
  const Book* book = nullptr;
  std::map<std::string, int> rows;
  int RowOf(const std::string& name) const {
    const auto found = rows.find(name);
    return found == rows.end() ? kNoRow : found->second;
  }
};

Players CollectPlayers(const Book& book, std::string_view side, std::vector<std::string>& conflicts) {
  Players players{&book, {}};
  for (int row = kRecordRowCount; row < kPlayerCount; ++row) {
    if (!RowInUse(book, row)) continue;
    const std::string name(NameText(book.PlayerNames[row]));
    if (name.empty()) {
      // An emptied row without times is an empty place; with times it is
      // nobody the other book could be matched with.
      if (HasTime(book.TimeTable[row]))
        conflicts.push_back("row " + std::to_string(row + 1) + " of " + std::string(side) +
                            " holds times without a name");
      continue;
    }
    const auto [at, added] = players.rows.emplace(name, row);
    if (!added)
      conflicts.push_back(Shown(name) + " stands in rows " + std::to_string(at->second + 1) + " and " +
                          std::to_string(row + 1) + " of " + std::string(side));
  }
  return players;
}

// What became of a player of the common book on one side.
struct Fate {
  int row = kNoRow;  // kNoRow: removed
  std::string name;
};

// The name a player of the common book has on a side after its history's
// renames, applied in their order.
std::string RenamedByHistory(std::string name, const std::vector<HistoryEntry>& renames) {
  for (const HistoryEntry& entry : renames)
    if (entry.cause == ChangeCause::kRenamed && entry.old_name == name) name = entry.name;
  return name;
}

// Each common player's fate on one side, and the conflict where a rename
// cannot be told from a removal beside a new player.
std::map<std::string, Fate> FollowSide(const Players& base, const Players& side, const SideRenames& renames,
                                       std::string_view side_name, std::vector<std::string>& conflicts) {
  std::map<std::string, Fate> fates;
  std::set<std::string> claimed;
  std::vector<std::string> gone;
  for (const auto& [name, base_row] : base.rows) {
    Fate fate;
    if (renames) {
      fate.name = RenamedByHistory(name, *renames);
      fate.row = fate.name.empty() ? kNoRow : side.RowOf(fate.name);
    } else if (const int row = side.RowOf(name); row != kNoRow) {
      fate = {row, name};
    } else {
      // The row the player had: a name there that the common book does not
      // know is the player renamed.
      const std::string there(NameText(side.book->PlayerNames[base_row]));
      if (side.RowOf(there) == base_row && base.RowOf(there) == kNoRow)
        fate = {base_row, there};
      else
        gone.push_back(name);
    }
    if (fate.row != kNoRow) claimed.insert(fate.name);
    fates.emplace(name, fate);
  }
  if (gone.empty()) return fates;
  for (const auto& [name, row] : side.rows)
    if (!claimed.contains(name) && base.RowOf(name) == kNoRow && HasTime(side.book->TimeTable[row])) {
      conflicts.push_back(Shown(gone.front()) + " is gone from " + std::string(side_name) + " and " +
                          Shown(name) + " came with times: a rename that cannot be told");
      break;
    }
  return fates;
}

// A player of the merged book, before it is given a row.
struct MergedPlayer {
  std::string name;
  TimeRow times{};
  int ours_row = kNoRow;
  int theirs_row = kNoRow;
};

bool ChangedOn(const Book& base, int base_row, const Book& side, const Fate& fate, const std::string& name) {
  if (fate.row == kNoRow) return false;
  return fate.name != name || side.TimeTable[fate.row] != base.TimeTable[base_row];
}

void MergeCommonPlayers(const Players& base, const Players& ours, const Players& theirs,
                        const BookMergeInput& input, std::vector<MergedPlayer>& merged,
                        std::set<std::string>& known, std::vector<std::string>& conflicts) {
  const auto ours_fates = FollowSide(base, ours, input.ours_renames, "ours", conflicts);
  const auto theirs_fates = FollowSide(base, theirs, input.theirs_renames, "theirs", conflicts);
  for (const auto& [name, base_row] : base.rows) {
    const Fate& o = ours_fates.at(name);
    const Fate& t = theirs_fates.at(name);
    if (o.row != kNoRow) known.insert("o" + o.name);
    if (t.row != kNoRow) known.insert("t" + t.name);
    const TimeRow& base_times = input.base->TimeTable[base_row];
    if (o.row != kNoRow && t.row != kNoRow) {
      if (o.name != name && t.name != name && o.name != t.name) {
        conflicts.push_back(Shown(name) + " was renamed " + Shown(o.name) + " in ours and " + Shown(t.name) +
                            " in theirs");
        continue;
      }
      merged.push_back({o.name != name ? o.name : t.name,
                        MergeTimes(&base_times, input.ours.TimeTable[o.row], input.theirs.TimeTable[t.row]),
                        o.row, t.row});
    } else if (o.row != kNoRow && ChangedOn(*input.base, base_row, input.ours, o, name)) {
      merged.push_back({o.name, input.ours.TimeTable[o.row], o.row, kNoRow});  // removed by theirs
    } else if (t.row != kNoRow && ChangedOn(*input.base, base_row, input.theirs, t, name)) {
      merged.push_back({t.name, input.theirs.TimeTable[t.row], kNoRow, t.row});  // removed by ours
    }
  }
}

// The players that only one side's book, or both, brought in anew.
void MergeNewPlayers(const Players& ours, const Players& theirs, const BookMergeInput& input,
                     const std::set<std::string>& known, std::vector<MergedPlayer>& merged) {
  std::map<std::string, std::size_t> added;
  for (const auto& [name, row] : ours.rows) {
    if (known.contains("o" + name)) continue;
    added[name] = merged.size();
    merged.push_back({name, input.ours.TimeTable[row], row, kNoRow});
  }
  for (const auto& [name, row] : theirs.rows) {
    if (known.contains("t" + name)) continue;
    if (const auto both = added.find(name); both != added.end()) {
      MergedPlayer& player = merged[both->second];
      player.times = MergeTimes(nullptr, player.times, input.theirs.TimeTable[row]);
      player.theirs_row = row;
      continue;
    }
    merged.push_back({name, input.theirs.TimeTable[row], kNoRow, row});
  }
}

// Each player's row: ours' where ours has the player, then theirs' where it
// is free, then the first free row from 10 on (and last the free pinned
// rows). False where they do not fit.
bool GiveRows(std::vector<MergedPlayer>& merged, std::array<int, kPlayerCount>& holder) {
  holder.fill(kNoRow);
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < merged.size(); ++i)
    if (merged[i].ours_row != kNoRow) holder[merged[i].ours_row] = static_cast<int>(i);
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const int row = merged[i].theirs_row;
    if (merged[i].ours_row != kNoRow) continue;
    if (holder[row] == kNoRow)
      holder[row] = static_cast<int>(i);
    else
      waiting.push_back(i);
  }
  std::vector<int> free_rows;
  for (int row = kPinnedRowCount; row < kPlayerCount; ++row) free_rows.push_back(row);
  for (int row = kRecordRowCount; row < kPinnedRowCount; ++row) free_rows.push_back(row);
  auto next = free_rows.begin();
  for (const std::size_t i : waiting) {
    while (next != free_rows.end() && holder[*next] != kNoRow) ++next;
    if (next == free_rows.end()) return false;
    holder[*next] = static_cast<int>(i);
  }
  return true;
}

void MergeRecordRows(const BookMergeInput& input, Book& book) {
  for (int row = 0; row < kRecordRowCount; ++row) {
    const TimeRow* base_times = input.base ? &input.base->TimeTable[row] : nullptr;
    book.TimeTable[row] = MergeTimes(base_times, input.ours.TimeTable[row], input.theirs.TimeTable[row]);
    if (!input.base) continue;
    const std::string_view base_name = NameText(input.base->PlayerNames[row]);
    const std::string_view theirs_name = NameText(input.theirs.PlayerNames[row]);
    if (NameText(input.ours.PlayerNames[row]) == base_name && theirs_name != base_name)
      SetName(book.PlayerNames[row], theirs_name);
  }
}

void MergePresets(const BookMergeInput& input, Book& book) {
  if (!input.base) return;  // ours', as the book starts
  for (int preset = 0; preset < kPresetCount; ++preset)
    for (int row = 0; row < kPlayerCount; ++row)
      if (input.ours.ShowPresets[preset][row] == input.base->ShowPresets[preset][row])
        book.ShowPresets[preset][row] = input.theirs.ShowPresets[preset][row];
}

// A row nobody holds now: ours' where it was no player there, else theirs'
// where it was none there, else emptied as a removal leaves it.
void EmptyRow(const BookMergeInput& input, const Players& ours, const Players& theirs, int row, Book& book) {
  const auto holds = [row](const Players& players) {
    return std::any_of(players.rows.begin(), players.rows.end(),
                       [row](const auto& p) { return p.second == row; });
  };
  if (!holds(ours)) return;  // ours' row as it stands
  if (!holds(theirs)) {
    book.TimeTable[row] = input.theirs.TimeTable[row];
    book.PlayerNames[row] = input.theirs.PlayerNames[row];
    return;
  }
  book.TimeTable[row].fill(0);
  SetName(book.PlayerNames[row], "");
}

}  // namespace

BookMerge MergeBooks(const BookMergeInput& input) {
  BookMerge result{input.ours, {}};
  std::vector<std::string>& conflicts = result.conflicts;
  const Players ours = CollectPlayers(input.ours, "ours", conflicts);
  const Players theirs = CollectPlayers(input.theirs, "theirs", conflicts);
  std::vector<MergedPlayer> merged;
  std::set<std::string> known;  // "o" or "t" and a name: a side's name that a common player has
  if (input.base) {
    const Players base = CollectPlayers(*input.base, "the common book", conflicts);
    MergeCommonPlayers(base, ours, theirs, input, merged, known, conflicts);
  }
  MergeNewPlayers(ours, theirs, input, known, merged);
  std::map<std::string, int> names;
  for (const MergedPlayer& player : merged)
    if (++names[player.name] == 2)
      conflicts.push_back(Shown(player.name) + " would be two players: one side renamed a player to it");
  constexpr int kPlayerRows = kPlayerCount - kRecordRowCount;
  std::array<int, kPlayerCount> holder{};
  if (merged.size() > kPlayerRows || !GiveRows(merged, holder))
    conflicts.push_back(std::to_string(merged.size()) + " players, more than the " +
                        std::to_string(kPlayerRows) + " rows beside the record rows");
  if (!conflicts.empty()) return result;

  Book& book = result.book;
  for (int row = kRecordRowCount; row < kPlayerCount; ++row) {
    if (holder[row] == kNoRow) {
      EmptyRow(input, ours, theirs, row, book);
      continue;
    }
    const MergedPlayer& player = merged[static_cast<std::size_t>(holder[row])];
    book.TimeTable[row] = player.times;
    book.PlayerNames[row] = player.ours_row != kNoRow ? input.ours.PlayerNames[player.ours_row]
                                                      : input.theirs.PlayerNames[player.theirs_row];
    if (NameText(book.PlayerNames[row]) != player.name) SetName(book.PlayerNames[row], player.name);
  }
  MergeRecordRows(input, book);
  MergePresets(input, book);
  UpdateRecordRows(book);
  OrderPlayers(book);
  UpdateTotalSlots(book);
  return result;
}

Result<Book> MergeChangedStoreFile(const Book* read, const Book& saving,
                                   const std::vector<HistoryEntry>& saving_renames, const Book& on_disk,
                                   const std::optional<std::vector<HistoryEntry>>& on_disk_renames) {
  BookMerge merged = MergeBooks({.base = read,
                                 .ours = saving,
                                 .theirs = on_disk,
                                 .ours_renames = saving_renames,
                                 .theirs_renames = on_disk_renames});
  if (merged.ok()) return std::move(merged.book);
  return WriteError{{}, merged.conflicts.front()};
}

}  // namespace varnatek
