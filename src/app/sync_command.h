// varnatek sync: a book kept by several keepers, carried between their
// machines by git. --init makes the book directory a repository of its own
// sharing only the store file and the history; each sync then commits the
// book's changes, merges the remote's (the book's own merge, in memory) and
// pushes, under the book's lock, writing the book's files only by the
// atomic replace so that a sync killed at any moment leaves the old book or
// the new one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace varnatek {

// varnatek sync --init [REMOTE] [BOOK_DIR]
// varnatek sync [--wait SECONDS] [BOOK_DIR]
struct SyncCommand {
  bool init = false;
  std::optional<std::string> remote{};  // as typed, for the messages
  std::optional<std::string> book_dir{};
  // The remote as git is given it (ResolveSyncOperands): a local path made
  // absolute from where the command was typed.
  std::string git_remote{};
  std::optional<int> wait_seconds{};
};

struct OpenedBook;

Parsed<SyncCommand> ParseSync(const std::vector<std::string>& arguments);

// 0 in step; 1 a write failed (the book's files, the sync's own, or git's
// into the repository, as on a full disk; the line says which), or the
// remote could not be reached or refused the push (the local commit kept);
// 2 not done (no repository, the book open, a recovery
// journal waiting, a conflict the merge cannot decide: the book and the
// repository then as before).
// The book opened for writing (the lock taken, waited for as asked).
int RunSync(const SyncCommand& command, OpenedBook& opened, const Streams& streams);

// --init's one operand taken as the book directory where it holds a book,
// and otherwise as the remote, and the remote made what git is given: the
// command whose book the dispatch opens.
SyncCommand ResolveSyncOperands(SyncCommand command);

}  // namespace varnatek
