// The one loop of the full-screen program: each turn draws the view, or the
// modal screen on top of it, presents the frame, waits for one key and gives
// it to the modal screen on top or to the key table.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "app/commands.h"
#include "book/book.h"
#include "terminal/console.h"
#include "views/command_key.h"
#include "views/recovery_screen.h"

namespace varnatek {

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
  std::string_view name;  // what the command does, for the tests of the help pages
};

// The key table, tested in its order: the first row whose key and mode fit
// runs. A key that no row takes leaves the screen as it is.
std::span<const KeyBinding> KeyTable();

}  // namespace varnatek
