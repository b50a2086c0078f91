// The commands of the key table, in one home: what each key does to the book
// and the view state, the modal screen it opens, and what the commands that
// take a text or a time do with it once it is typed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/modals.h"
#include "book/book.h"
#include "book/change_tracker.h"
#include "book/history.h"
#include "files/file_io.h"
#include "terminal/dos_keys.h"

namespace varnatek {

// What the loop does after a key: draw over the screen as it stands, clear it
// first, or leave (with the book saved).
enum class Reaction { kKeepScreen, kClearScreen, kLeave };

// A file a command could not read (L, I) or write (S, X): the command did
// nothing with it, and the user is told at once (the bell) and at exit.
struct FileFailure {
  enum class Kind { kRead, kWrite } kind;
  WriteError error;
};

// What a command works on. poll_interrupt is for long work between key
// waits (the import of a statistics file of any size): it answers Ctrl-C, a
// signal and a resize as a key wait would, and may throw
// ProgramInterrupted.
struct CommandContext {
  Book& book;
  ViewState& view;
  const std::filesystem::path& dir;
  Key key;  // the key that runs the command
  std::function<void()> poll_interrupt;
};

// What a command did, for the loop to carry out: its reaction or the modal
// screen to open, what its changes are for the history (a typed time unless
// it says otherwise, the rows as they stood unless it moved them, and the
// record-row slots the import lowered), and a file it could not read or
// write.
struct CommandResult {
  Reaction reaction = Reaction::kKeepScreen;
  std::optional<Modal> open;
  ChangeCause cause = ChangeCause::kTyped;
  RowMoves moved = RowsInOrder();
  LoweredSlots lowered{};
  std::optional<FileFailure> failure;

  CommandResult(Reaction r) : reaction(r) {}              // NOLINT: a reaction is a result
  CommandResult(Modal modal) : open(std::move(modal)) {}  // NOLINT: so is a modal
  CommandResult(Reaction r, ChangeCause c) : reaction(r), cause(c) {}
};

using CommandFunction = CommandResult (*)(CommandContext&);

// The commands the key table names.
namespace commands {
CommandResult MoveLeft(CommandContext& c);
CommandResult MoveRight(CommandContext& c);
CommandResult MoveUp(CommandContext& c);
CommandResult MoveDown(CommandContext& c);
CommandResult NextReference(CommandContext& c);
CommandResult PreviousReference(CommandContext& c);
CommandResult PageUp(CommandContext& c);
CommandResult PageDown(CommandContext& c);
CommandResult TypeTime(CommandContext& c);
CommandResult Name(CommandContext& c);
CommandResult Load(CommandContext& c);
CommandResult Save(CommandContext& c);
CommandResult NextPlayer(CommandContext& c);
CommandResult JumpPlayersUp(CommandContext& c);
CommandResult PreviousPlayer(CommandContext& c);
CommandResult JumpPlayersDown(CommandContext& c);
CommandResult NextLevel(CommandContext& c);
CommandResult JumpLevelsUp(CommandContext& c);
CommandResult PreviousLevel(CommandContext& c);
CommandResult JumpLevelsDown(CommandContext& c);
CommandResult Import(CommandContext& c);
CommandResult RemoveTimes(CommandContext& c);
CommandResult RemoveTimesAndName(CommandContext& c);
CommandResult SwitchViews(CommandContext& c);
CommandResult SwitchViewsWithLevel(CommandContext& c);
CommandResult Find(CommandContext& c);
CommandResult SelectPreset(CommandContext& c);
CommandResult EditPresets(CommandContext& c);
CommandResult GotoTotals(CommandContext& c);
CommandResult Goto(CommandContext& c);
CommandResult Export(CommandContext& c);
CommandResult ToggleRatingMode(CommandContext& c);
CommandResult Help(CommandContext& c);
CommandResult Leave(CommandContext& c);
}  // namespace commands

// What a text command does with the text typed into its box.
CommandResult FinishTextCommand(TextCommand command, CommandContext& c, const std::string& text);

// The time entry's time goes into the cursor cell; 0 removes the time.
CommandResult FinishTimeEntry(CommandContext& c, std::uint32_t time);

// The choice "Find Player" makes for a text: the row whose name has the
// longest beginning in common with it (the lowest row among equals), or -1
// when no name shares a byte with it.
int FindPlayerRow(const Book& book, std::string_view text);

}  // namespace varnatek
