// Following the players through a session, so that a save can say what it
// changed, player by player, and what made each change: the history's
// entries. The rows the program moves (the import's ordering) are followed,
// so a moved player is no change and a renamed one is one rename.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "book/book.h"
#include "book/history.h"

namespace varnatek {

// Rows as a command left them: moved[i] is the row, before the command, of
// the player now in row i. RowsInOrder() for every command but the import.
using RowMoves = std::array<std::uint8_t, kPlayerCount>;

// The level slots of the record rows (rows 0 and 1, which no command moves)
// whose time an import's lowering set: lowered[row][level]. Their change is
// the record row following another player's time, cause kRecord, whatever
// cause the rest of the command has.
using LoweredSlots = std::array<std::bitset<kLevelCount>, kRecordRowCount>;

class ChangeTracker {
 public:
  // A session that starts from the store file's book.
  explicit ChangeTracker(const Book& stored);
  // A session taken up from the journal: what the journal holds against the
  // store file is matched by player and carries the cause kSession, since
  // the journal keeps no causes.
  ChangeTracker(const Book& stored, const Book& taken_up);
  ~ChangeTracker();
  ChangeTracker(const ChangeTracker&) = delete;
  ChangeTracker& operator=(const ChangeTracker&) = delete;

  // After a command, with the book as it left it, what made its changes, how
  // it moved the rows and which record-row slots it lowered. Cheap when the
  // book did not change.
  void AfterCommand(ChangeCause cause, const Book& book, const RowMoves& moved = RowsInOrder(),
                    const LoweredSlots& lowered = {});

  // The entries of a save of now over stored (the book in the store file
  // being replaced, the one this tracker started from), each carrying at:
  // one for each level slot of a player whose time differs, with the cause
  // of its last change and the name the player had then, and one rename for
  // each player whose name differs. In the order the changes were made.
  std::vector<HistoryEntry> Entries(const Book& stored, const Book& now, HistoryTime at) const;

 private:
  struct State;
  void Reset(const Book& book);
  std::unique_ptr<State> state_;
};

}  // namespace varnatek
