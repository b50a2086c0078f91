// The one loop of the full-screen program: each turn draws the view, or the
// modal screen on top of it, presents the frame, waits for one key and gives
// it to the modal screen on top or to the key table, then carries out what
// the command did (the bell, the hooks); a scroll key the open screen leaves
// free moves the window of a smaller terminal instead.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "app/commands.h"
#include "book/book.h"
#include "book/change_tracker.h"
#include "book/history.h"
#include "files/file_io.h"
#include "terminal/console.h"
#include "views/command_key.h"
#include "views/help_screen.h"
#include "views/recovery_screen.h"

namespace varnatek {

// Told what the loop does, for keeping the book safe while it runs.
class LoopHooks {
 public:
  virtual ~LoopHooks() = default;
  // After every key, with the book as it stands, what made the key's change,
  // how it moved the rows (moved[i] is the row, before the key, of the
  // player now in row i) and which record-row slots the import lowered: the
  // change is kept at once, and followed for the history.
  virtual void AfterKey(const Book& book, ChangeCause cause, const RowMoves& moved,
                        const LoweredSlots& lowered) = 0;
  // A file a command wrote (S, X) could not be written; the bell has rung.
  virtual void WriteFailed(const WriteError& error) = 0;
  // A file a command reads (L, I) could not be read; the bell has rung.
  virtual void ReadFailed(const WriteError& error) = 0;
  // Esc in the view: writes the book, or says why it could not.
  virtual Result<> Save(const Book& book) = 0;
  // R or D on the recovery screen: R puts the journal's book in place of
  // book.
  virtual void Recovered(RecoveryChoice choice, Book& book) = 0;
};

// How the loop ended: with the book saved at Esc, or at the recovery screen
// before the program started on the book.
enum class LoopEnd { kSaved, kNotStarted };

// Runs until Esc (in the view or on the help screen) and a save that
// succeeds; a save that fails opens the save-failure notice, whose Esc tries
// again. With recovery, the recovery screen comes first. dir is the book
// directory (where varnatek.dat, the level lists and save/ live; the
// statistics file is dir/../stats.txt). ProgramInterrupted from the key waits
// goes through. Without hooks nothing is kept and the save does nothing.
LoopEnd RunCommandLoop(Book& book, ViewState& view, Console& console, const std::filesystem::path& dir,
                       LoopHooks* hooks = nullptr, std::optional<RecoveryScreen> recovery = std::nullopt);

// Which views a key table row works in.
enum ModeMask : std::uint8_t { kPlayerMode = 1, kMultiplayerMode = 2, kBothModes = 3 };

struct KeyBinding {
  KeyPattern key;
  ModeMask modes;
  CommandFunction run;
  // The line of the help pages that tells the key, on the page of each mode
  // it is told in (kNone: no page tells it).
  HelpLine help;
};

// The key table, tested in its order: the first row whose key and mode fit
// runs. A key that no row takes leaves the screen as it is.
extern const std::span<const KeyBinding> kKeyTable;

// The row that runs for a key in the book's view; nullptr when no row takes
// the key.
const KeyBinding* BindingFor(Key key, const Book& book);

}  // namespace varnatek
