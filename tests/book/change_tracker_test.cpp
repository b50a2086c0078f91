// The players followed through a session, for the history: one entry per
// change with its cause, rows moved by an import being no change, renames
// and emptied players.
#include "book/change_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/history_printer.h"
#include "book/player_match.h"
#include "exchange/import.h"
#include "exchange/ordering.h"

namespace varnatek {
namespace {

constexpr HistoryTime kAt = {1797959051, 3600};

HistoryEntry Time(ChangeCause cause, int level, std::string name, std::uint32_t old_time,
                  std::uint32_t new_time) {
  return {kAt.when, kAt.utc_offset, cause, level, std::move(name), {}, old_time, new_time};
}
HistoryEntry Rename(std::string old_name, std::string name) {
  return {
      kAt.when, kAt.utc_offset, ChangeCause::kRenamed, std::nullopt, std::move(name), std::move(old_name), 0,
      0};
}

// Rows 10 to 14 hold players in an order the import will change: Eero, who
// has few times, stands first; row 14 is unnamed and row 13 shares its name
// with row 12, so that only the ordering's own moves can follow them.
Book SeasonBook() {
  Book book = MakeDefaultBook();
  const char* names[] = {"Eero", "Ayla", "Twin", "Twin", ""};
  for (int i = 0; i < 5; ++i) {
    SetName(book.PlayerNames[10 + i], names[i]);
    for (int level = 0; level < kInternalLevelCount; ++level)
      if (i != 0 || level < 10) book.TimeTable[10 + i][level] = 5000u + 100u * i + level;
  }
  book.TimeTable[0][0] = 6000;  // the record row, above everyone's time on level 1
  return book;
}

// What an import does to the book: better times, the record rows, the order;
// told to the tracker as the import tells it.
struct Imported {
  LoweredSlots lowered;
  RowMoves moves;
};
Imported Import(Book& book, int row, int level, std::uint32_t time) {
  book.TimeTable[row][level] = time;
  const LoweredSlots lowered = LowerRecordRows(book);
  return {lowered, OrderPlayers(book)};
}
void AfterImport(ChangeTracker& tracker, const Book& book, const Imported& imported) {
  tracker.AfterCommand(ChangeCause::kImport, book, imported.moves, imported.lowered);
}

TEST(ChangeTracker, TypedTimeIsOneEntry) {
  const Book stored = SeasonBook();
  Book book = stored;
  ChangeTracker tracker(stored);
  book.TimeTable[11][3] = 4990;
  tracker.AfterCommand(ChangeCause::kTyped, book);
  EXPECT_EQ(tracker.Entries(stored, book, kAt),
            (std::vector<HistoryEntry>{Time(ChangeCause::kTyped, 3, "Ayla", 5103, 4990)}));
}

// The ordering moves every player of rows 10 to 14; only the times the
// import changed are entries, under the names of the players who own them,
// the record row's among them as a record that follows a player's time.
TEST(ChangeTracker, ImportMovesAreNoChange) {
  const Book stored = SeasonBook();
  Book book = stored;
  ChangeTracker tracker(stored);
  const Imported imported = Import(book, 14, 0, 4000);
  const RowMoves& moves = imported.moves;
  for (int row = 0; row < kPlayerCount; ++row) {
    EXPECT_EQ(book.PlayerNames[row], stored.PlayerNames[moves[row]]) << row;
    EXPECT_EQ(book.TimeTable[row][1], stored.TimeTable[moves[row]][1]) << row;
  }
  ASSERT_NE(moves, RowsInOrder());
  AfterImport(tracker, book, imported);
  EXPECT_EQ(tracker.Entries(stored, book, kAt),
            (std::vector<HistoryEntry>{Time(ChangeCause::kRecord, 0, "Player 1", 6000, 4000),
                                       Time(ChangeCause::kImport, 0, "", 5400, 4000)}));
}

TEST(ChangeTracker, PlayerFileRenamesAndSetsTimesUnderTheNewName) {
  const Book stored = SeasonBook();
  Book book = stored;
  ChangeTracker tracker(stored);
  SetName(book.PlayerNames[11], "Borek");
  book.TimeTable[11][0] = 6133;
  book.TimeTable[11][60] = 7000;
  tracker.AfterCommand(ChangeCause::kPlayerFile, book);
  EXPECT_EQ(tracker.Entries(stored, book, kAt),
            (std::vector<HistoryEntry>{Rename("Ayla", "Borek"),
                                       Time(ChangeCause::kPlayerFile, 0, "Borek", 5100, 6133),
                                       Time(ChangeCause::kPlayerFile, 60, "Borek", 0, 7000)}));
}

// The times removed carry the name they were set under.
TEST(ChangeTracker, EmptiedPlayerLosesEveryTimeAndTheName) {
  const Book stored = SeasonBook();
  Book book = stored;
  ChangeTracker tracker(stored);
  book.TimeTable[10].fill(0);
  book.PlayerNames[10].fill('\0');
  tracker.AfterCommand(ChangeCause::kEmptied, book);
  std::vector<HistoryEntry> expected = {Rename("Eero", "")};
  for (int level = 0; level < 10; ++level)
    expected.push_back(Time(ChangeCause::kEmptied, level, "Eero", 5000u + level, 0));
  EXPECT_EQ(tracker.Entries(stored, book, kAt), expected);
}

// A rename and an import in one session, in both orders: one rename, and
// each imported time under the name the player had at the import.
TEST(ChangeTracker, RenameAndImportInOneSession) {
  const Book stored = SeasonBook();
  for (const bool rename_first : {true, false}) {
    Book book = stored;
    ChangeTracker tracker(stored);
    auto rename = [&] {
      for (int row = 0; row < kPlayerCount; ++row)
        if (NameText(book.PlayerNames[row]) == "Eero") SetName(book.PlayerNames[row], "Eerika");
      tracker.AfterCommand(ChangeCause::kRenamed, book);
    };
    if (rename_first) rename();
    AfterImport(tracker, book, Import(book, 10, 20, 3000));
    if (!rename_first) rename();
    // The record row takes Eero's time on level 1 at the import as well.
    const HistoryEntry record = Time(ChangeCause::kRecord, 0, "Player 1", 6000, 5000);
    const HistoryEntry imported = Time(ChangeCause::kImport, 20, rename_first ? "Eerika" : "Eero", 0, 3000);
    const HistoryEntry renamed = Rename("Eero", "Eerika");
    EXPECT_EQ(tracker.Entries(stored, book, kAt),
              rename_first ? (std::vector<HistoryEntry>{renamed, record, imported})
                           : (std::vector<HistoryEntry>{record, imported, renamed}))
        << (rename_first ? "rename first" : "import first");
  }
}

TEST(ChangeTracker, LastCauseWinsAndAChangeUndoneIsNone) {
  const Book stored = SeasonBook();
  Book book = stored;
  ChangeTracker tracker(stored);
  book.TimeTable[11][0] = 4500;
  book.TimeTable[11][1] = 4500;
  tracker.AfterCommand(ChangeCause::kTyped, book);
  AfterImport(tracker, book, Import(book, 11, 0, 4400));
  for (int row = 0; row < kPlayerCount; ++row)
    if (NameText(book.PlayerNames[row]) == "Ayla") book.TimeTable[row][1] = stored.TimeTable[11][1];
  tracker.AfterCommand(ChangeCause::kTyped, book);
  EXPECT_EQ(tracker.Entries(stored, book, kAt), (std::vector<HistoryEntry>{
                                                    Time(ChangeCause::kRecord, 0, "Player 1", 6000, 4400),
                                                    Time(ChangeCause::kImport, 0, "Ayla", 5100, 4400),
                                                }));
}

// A record row whose name the statistics file lists too: a slot whose final
// time is its own run is an import, one lowered past it a record, and a time
// typed over a lowered one afterwards is typed (the last cause stands).
TEST(ChangeTracker, RecordRowPlayedAsAPlayerIsImportOrRecordByItsFinalTime) {
  Book stored = SeasonBook();
  SetName(stored.PlayerNames[1], "Borek");
  stored.TimeTable[1][0] = 5200;
  stored.TimeTable[1][1] = 5200;
  stored.TimeTable[1][2] = 5200;
  Book book = stored;
  ChangeTracker tracker(stored);
  // The file's Borek lines: 4000 on level 1, better than anyone's; 5150 on
  // level 2, which Eero's 5001 then lowers; 5150 on level 3, lowered too.
  book.TimeTable[1][0] = 4000;
  book.TimeTable[1][1] = 5150;
  book.TimeTable[1][2] = 5150;
  const LoweredSlots lowered = LowerRecordRows(book);
  EXPECT_EQ(book.TimeTable[1][0], 4000u);
  EXPECT_EQ(book.TimeTable[1][1], 5001u);
  EXPECT_TRUE(lowered[1][1] && lowered[1][2] && !lowered[1][0]);
  EXPECT_EQ(lowered[0].count(), 1u) << "row 1's 1:00.00 on level 1 follows Eero's";
  tracker.AfterCommand(ChangeCause::kImport, book, OrderPlayers(book), lowered);
  book.TimeTable[1][2] = 3000;
  tracker.AfterCommand(ChangeCause::kTyped, book);
  EXPECT_EQ(tracker.Entries(stored, book, kAt),
            (std::vector<HistoryEntry>{Time(ChangeCause::kRecord, 0, "Player 1", 6000, 5000),
                                       Time(ChangeCause::kImport, 0, "Borek", 5200, 4000),
                                       Time(ChangeCause::kRecord, 1, "Borek", 5200, 5001),
                                       Time(ChangeCause::kTyped, 2, "Borek", 5200, 3000)}));
}

// A journal knows no moves: players are matched by their unique names, and
// what differs carries the cause "session".
TEST(ChangeTracker, SessionTakenUpIsComparedByPlayer) {
  const Book stored = SeasonBook();
  Book journal = stored;
  std::swap(journal.TimeTable[10], journal.TimeTable[11]);
  std::swap(journal.PlayerNames[10], journal.PlayerNames[11]);
  journal.TimeTable[10][5] = 4000;             // Ayla, now in row 10
  SetName(journal.PlayerNames[20], "Cosmin");  // Player 21 renamed in place
  ChangeTracker tracker(stored, journal);
  EXPECT_EQ(tracker.Entries(stored, journal, kAt),
            (std::vector<HistoryEntry>{Time(ChangeCause::kSession, 5, "Ayla", 5105, 4000),
                                       Rename("Player 21", "Cosmin")}));
  // The session goes on as any other.
  journal.TimeTable[11][6] = 4000;
  tracker.AfterCommand(ChangeCause::kTyped, journal);
  EXPECT_EQ(tracker.Entries(stored, journal, kAt).back(), Time(ChangeCause::kTyped, 6, "Eero", 5006, 4000));
}

TEST(MatchPlayers, UniqueNamesFirstThenRows) {
  Book before = MakeDefaultBook();
  SetName(before.PlayerNames[3], "Twin");
  SetName(before.PlayerNames[4], "Twin");
  SetName(before.PlayerNames[5], "");
  Book after = before;
  std::swap(after.PlayerNames[0], after.PlayerNames[1]);  // unique: followed
  std::swap(after.PlayerNames[3], after.PlayerNames[5]);  // not unique, or empty: by row
  SetName(after.PlayerNames[7], "Player 9");              // now twice in after: by row
  const RowMoves moves = MatchPlayers(before, after).before_row;
  EXPECT_EQ(moves[0], 1);
  EXPECT_EQ(moves[1], 0);
  EXPECT_EQ(moves[3], 3);
  EXPECT_EQ(moves[5], 5);
  EXPECT_EQ(moves[7], 7);
  EXPECT_EQ(moves[8], 8);
  // A unique name taken by another row frees its old row for the row left.
  Book moved = before;
  SetName(moved.PlayerNames[2], "Player 10");
  SetName(moved.PlayerNames[9], "New");
  const RowMoves rows = MatchPlayers(before, moved).before_row;
  EXPECT_EQ(rows[2], 9);
  EXPECT_EQ(rows[9], 2);
}

}  // namespace
}  // namespace varnatek
