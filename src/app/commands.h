// The commands of the key table, in one home: what each key does to the book
// and the view state, the modal screen it opens, and what the commands that
// take a text or a time do with it once it is typed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/modals.h"
#include "book/book.h"
#include "book/change_tracker.h"
#include "book/history.h"
#include "files/file_io.h"
#include "terminal/console.h"

namespace varnatek {

// Told what the loop does, for keeping the book safe while it runs.
class LoopHooks {
 public:
  virtual ~LoopHooks() = default;
  // After every key, with the book as it stands, what made the key's change
  // and how it moved the rows (moved[i] is the row, before the key, of the
  // player now in row i): the change is kept at once, and followed for the
  // history.
  virtual void AfterKey(const Book& book, ChangeCause cause, const RowMoves& moved) = 0;
  // A file a command wrote (S, X) could not be written; the bell has rung.
  virtual void WriteFailed(const WriteError& error) = 0;
  // A file a command reads (L, I) could not be read; the bell has rung.
  virtual void ReadFailed(const WriteError& error) = 0;
  // Esc in the view: writes the book. The error when it could not be written.
  virtual std::optional<WriteError> Save(const Book& book) = 0;
  // R or D on the recovery screen: R puts the journal's book in place of
  // book.
  virtual void Recovered(RecoveryChoice choice, Book& book) = 0;
};

// What the loop does after a key: draw over the screen as it stands, clear it
// first, or leave (with the book saved).
enum class Reaction { kKeepScreen, kClearScreen, kLeave };

struct CommandContext {
  Book& book;
  ViewState& view;
  Console& console;
  const std::filesystem::path& dir;
  LoopHooks* hooks;
  Key key;  // the key that runs the command
  // What the command's changes are, for the history: a typed time unless the
  // command says otherwise, and the rows as they stood unless it moved them.
  ChangeCause cause = ChangeCause::kTyped;
  RowMoves moved = RowsInOrder();
};

// A command's answer: its reaction, or a modal screen to open.
struct CommandResult {
  Reaction reaction = Reaction::kKeepScreen;
  std::optional<Modal> open;
  CommandResult(Reaction r) : reaction(r) {}              // NOLINT: a reaction is a result
  CommandResult(Modal modal) : open(std::move(modal)) {}  // NOLINT: so is a modal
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
Reaction FinishTextCommand(TextCommand command, CommandContext& c, const std::string& text);

// The time entry's time goes into the cursor cell; 0 removes the time.
Reaction FinishTimeEntry(CommandContext& c, std::uint32_t time);

// The choice "Find Player" makes for a text: the row whose name has the
// longest beginning in common with it (the lowest row among equals), or -1
// when no name shares a byte with it.
int FindPlayerRow(const Book& book, std::string_view text);

}  // namespace varnatek
