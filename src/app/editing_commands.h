// The commands that ask the user for a time or a text and change the book
// with it: the time entry, naming, removing, finding a player, going to a level.
#pragma once

#include <string_view>

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// Each command that takes a Console waits for keys in a modal screen and
// throws ProgramInterrupted and SaveAndExit from those waits.

// The time entry's time goes into the cursor cell; 0 removes the time.
void EnterTime(Console& console, Book& book);

// "Name": the typed text, at most 15 characters of it, names the cursor player.
void SetPlayerName(Console& console, Book& book);

// "Enter name to confirm": on an exact match the cursor player's 92 slots are
// emptied, and with remove_name the 16 bytes of the name too.
void RemovePlayer(Console& console, Book& book, bool remove_name);

// "Find Player": the row whose name has the longest beginning in common with
// the text goes into the cursor column; the lowest row among equals.
void FindPlayer(Console& console, Book& book);
// The choice FindPlayer makes for a text, or -1 when no name shares a byte with it.
int FindPlayerRow(const Book& book, std::string_view text);

// "Goto level": 1 to 92 go to that level (91 and 92 the totals), anything else to the first.
void GotoLevel(Console& console, Book& book);

}  // namespace varnatek
