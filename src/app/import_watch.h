// varnatek import --watch: the book follows the game through a game night.
// It imports at start and then after each settled change of the statistics
// file, taking the book's lock only for each import, so that the full-screen
// program can be opened between two runs; a signal ends it at once.
#pragma once

#include "app/import_command.h"

namespace varnatek {

// Runs the watch until SIGTERM, SIGINT or SIGHUP: status 0 then; 2 when it
// cannot start (no book, a book that cannot be read, no directory for the
// statistics file). While another program has the book open, or a recovery
// journal waits beside it, it says so once and imports as soon as the book
// is free; a statistics file that cannot be read is told and watched on.
// With --publish, the site follows the first import and each one that
// changed the book.
// The book is opened through opener for each import, and a refusal told
// through it.
int RunImportWatch(const ImportCommand& command, const BookOpener& opener, const Streams& streams);

}  // namespace varnatek
