// varnatek history: the entries of the book's history, filtered, for a
// person (aligned columns) or a program (CSV, JSON). Read-only and without
// the book's lock, like the export: it reads what the saves appended.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace varnatek {

// Prints the entries of dir/varnatek.log that pass every filter given,
// oldest first, to out. --player takes an entry whose name is the one given
// (the name the player had when the entry was made) and a rename from or
// to it; --level the time entries of that level; --since those made on that
// local day or later. Returns the exit status: 0 done (also when nothing
// matched or there is no history yet), 1 the output could not be written,
// 2 not done (a --since that is not a date, a history that cannot be
// read), with one line on err.
int RunHistoryCommand(const HistoryCommand& command, const std::filesystem::path& dir, std::FILE* out,
                      std::FILE* err);

// The subcommand: enters the book directory (which must hold a book), then
// prints its history to standard output.
int RunHistory(const HistoryCommand& command);

}  // namespace varnatek
