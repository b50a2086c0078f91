// Two copies of a book put together, each changed since a common one (or,
// without it, two books never shared): what git's merge driver, varnatek
// sync and a save that finds the store file changed under it all call. It
// ends as an import does, so that the merged book is one the program could
// have left: the record rows lowered, rows 10 to 99 ordered, the total slots
// computed again. No time is ever credited to another player: where the
// merge cannot tell who is who, it refuses and names why.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "files/result.h"

namespace varnatek {

// What the merge knows of one side besides its book: the renames its
// history holds since the common book (entries of cause kRenamed, oldest
// first), or nothing where no history came with the store file.
using SideRenames = std::optional<std::vector<HistoryEntry>>;

struct BookMergeInput {
  const Book* base = nullptr;  // none: a two-way merge
  const Book& ours;
  const Book& theirs;
  SideRenames ours_renames{};
  SideRenames theirs_renames{};
};

// The merged book, or the conflicts that keep it from being made: one line
// each, naming the players and the side ("ours", "theirs") concerned.
struct BookMerge {
  Book book;
  std::vector<std::string> conflicts;
  bool ok() const { return conflicts.empty(); }
};

// The rules, in the order they are applied:
// 1. A player is a row from 2 to 99 in use (RowInUse) and is matched across
//    the books by its name, exactly. A row in use with times and an empty
//    name, or a name on two rows of one book, is a conflict.
// 2. A player of the common book is followed through each side's renames:
//    its history's, where given; else, where its name is gone from that
//    side, the name its row holds there when that name is new to the common
//    book. A name gone while a new one with times appeared in a way neither
//    tells is a conflict, and so is a player renamed differently each side.
// 3. A level slot changed on one side only takes that side's value (a
//    removal too); one changed on both takes the better time (a time beats
//    none); without a common book the better time wins. A player removed on
//    one side (times and name) and changed on the other keeps the changes.
// 4. A player keeps ours' row; one that only theirs has keeps theirs' row
//    where ours leaves it free, and otherwise takes the first row from 10 on
//    that nobody holds. More players than rows 2 to 99 is a conflict.
// 5. The record rows 0 and 1 are matched by row; their slots merge as in 3
//    and a name changed on both sides is ours'. A preset byte changed on one
//    side is that side's, on both ours'; the view state and the bytes after
//    a name's terminator are ours'.
BookMerge MergeBooks(const BookMergeInput& input);

// Rule 3 for one slot: its value in the common book (none: a two-way merge)
// and on each side.
std::uint32_t MergeSlot(const std::uint32_t* base, std::uint32_t ours, std::uint32_t theirs);

// MergeBooks for a save that finds the store file changed under it (the
// shape SaveBook takes): the book as read is the common one, the book being
// saved ours, the one on disk theirs, each side with its renames since the
// book was read (the save's entries; those appended on disk, where told);
// the first conflict as the why-not's reason, which names no file.
Result<Book> MergeChangedStoreFile(const Book* read, const Book& saving,
                                   const std::vector<HistoryEntry>& saving_renames, const Book& on_disk,
                                   const std::optional<std::vector<HistoryEntry>>& on_disk_renames);

}  // namespace varnatek
