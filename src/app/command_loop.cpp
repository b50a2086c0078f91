// The command loop and its key table: which key runs which command in which
// view, and what the loop does after it.
#include "app/command_loop.h"

#include "app/editing_commands.h"
#include "book/player_file.h"
#include "exchange/level_list.h"
#include "exchange/ordering.h"
#include "views/command_key.h"
#include "views/help_screen.h"
#include "views/input_box.h"
#include "views/multiplayer_view.h"
#include "views/player_view.h"
#include "views/preset_editor.h"

namespace varnatek {
namespace {

struct CommandContext {
  Book& book;
  Session& session;
  Console& console;
  const std::filesystem::path& dir;
  SessionObserver* observer;
  CommandKey key;  // the key that runs the command
};

// A write that fails is never silent: the bell, and the observer keeps it
// for the line at exit.
void Report(CommandContext& c, const std::optional<WriteError>& error) {
  if (!error) return;
  c.console.Bell();
  if (c.observer) c.observer->WriteFailed(*error);
}

// What the loop does after a command: draw over the screen as it stands,
// clear it first, or end.
enum class Reaction { kKeepScreen, kClearScreen, kLeave };

enum ModeMask : std::uint8_t { kPlayerMode = 1, kMultiplayerMode = 2, kBothModes = 3 };

struct KeyCommand {
  KeyPattern key;
  ModeMask modes;
  Reaction (*run)(CommandContext&);
};

constexpr std::uint8_t kPageLevels = 20;
constexpr std::uint8_t kJump = 10;

// The cursor moves without clearing: every field of the player view is
// redrawn to its width.
Reaction MoveLeft(CommandContext& c) {
  if (c.book.CursorColumn > 0) --c.book.CursorColumn;
  return Reaction::kKeepScreen;
}
Reaction MoveRight(CommandContext& c) {
  if (c.book.CursorColumn < kLastCursorColumn) ++c.book.CursorColumn;
  return Reaction::kKeepScreen;
}
Reaction MoveUp(CommandContext& c) {
  if (c.book.CursorRow > 0)
    --c.book.CursorRow;
  else if (c.book.FirstRowLevel > 0)
    --c.book.FirstRowLevel;
  return Reaction::kKeepScreen;
}
Reaction MoveDown(CommandContext& c) {
  if (c.book.CursorRow < kLastCursorRow)
    ++c.book.CursorRow;
  else if (c.book.FirstRowLevel < kLastFirstRowLevel)
    ++c.book.FirstRowLevel;
  return Reaction::kKeepScreen;
}
Reaction NextReference(CommandContext& c) {
  c.book.ReferenceColumn = (c.book.ReferenceColumn + 1) % kColumnCount;
  return Reaction::kKeepScreen;
}
Reaction PreviousReference(CommandContext& c) {
  c.book.ReferenceColumn = (c.book.ReferenceColumn + kColumnCount - 1) % kColumnCount;
  return Reaction::kKeepScreen;
}

// The cursor moves up the screen only while it is below row 20; otherwise the
// view scrolls first.
Reaction PageUp(CommandContext& c) {
  Book& b = c.book;
  if (b.CursorRow > kPageLevels) {
    b.CursorRow -= kPageLevels;
  } else if (b.FirstRowLevel >= kPageLevels) {
    b.FirstRowLevel -= kPageLevels;
  } else if (b.FirstRowLevel == 0) {
    b.CursorRow = 0;
  } else {
    const int row = b.CursorRow + b.FirstRowLevel - kPageLevels;
    b.CursorRow = static_cast<std::uint8_t>(row < 0 ? 0 : row);
    b.FirstRowLevel = 0;
  }
  return Reaction::kKeepScreen;
}

// The cursor moves down the screen first and scrolls only at the bottom row.
Reaction PageDown(CommandContext& c) {
  Book& b = c.book;
  const int row = b.CursorRow + kPageLevels;
  if (row <= kLastCursorRow) {
    b.CursorRow = static_cast<std::uint8_t>(row);
    return Reaction::kKeepScreen;
  }
  const int first = b.FirstRowLevel + (row - kLastCursorRow);
  b.CursorRow = kLastCursorRow;
  b.FirstRowLevel = static_cast<std::uint8_t>(first > kLastFirstRowLevel ? kLastFirstRowLevel : first);
  return Reaction::kKeepScreen;
}

// The typed digits stand in the cursor cell until the view draws its time there.
Reaction TypeTime(CommandContext& c) {
  EnterTime(c.console, c.book);
  return Reaction::kKeepScreen;
}
Reaction Name(CommandContext& c) {
  SetPlayerName(c.console, c.book);
  return Reaction::kClearScreen;
}
Reaction Load(CommandContext& c) {
  LoadPlayerFile(c.book, InputBox(c.console, "Filename", 8), c.dir);
  return Reaction::kClearScreen;
}
Reaction Save(CommandContext& c) {
  Report(c, SavePlayerFile(c.book, InputBox(c.console, "Filename", 8), c.dir));
  return Reaction::kClearScreen;
}

Reaction NextPlayer(CommandContext& c) {
  if (CursorPlayer(c.book) < kLastPlayer) ++CursorPlayer(c.book);
  return Reaction::kClearScreen;
}
Reaction JumpPlayersUp(CommandContext& c) {
  if (CursorPlayer(c.book) < kLastPlayer + 1 - kJump) CursorPlayer(c.book) += kJump;
  return Reaction::kClearScreen;
}
Reaction PreviousPlayer(CommandContext& c) {
  if (CursorPlayer(c.book) > 0) --CursorPlayer(c.book);
  return Reaction::kClearScreen;
}
Reaction JumpPlayersDown(CommandContext& c) {
  if (CursorPlayer(c.book) > kJump - 1) CursorPlayer(c.book) -= kJump;
  return Reaction::kClearScreen;
}
Reaction NextLevel(CommandContext& c) {
  if (c.book.CurrentLevel < kLastLevel) ++c.book.CurrentLevel;
  return Reaction::kClearScreen;
}
Reaction JumpLevelsUp(CommandContext& c) {
  if (c.book.CurrentLevel < kLastLevel + 1 - kJump) c.book.CurrentLevel += kJump;
  return Reaction::kClearScreen;
}
Reaction PreviousLevel(CommandContext& c) {
  if (c.book.CurrentLevel > 0) --c.book.CurrentLevel;
  return Reaction::kClearScreen;
}
Reaction JumpLevelsDown(CommandContext& c) {
  if (c.book.CurrentLevel > kJump - 1) c.book.CurrentLevel -= kJump;
  return Reaction::kClearScreen;
}

Reaction Import(CommandContext& c) {
  // A statistics file of any size: Ctrl-C and signals are answered while it is read.
  RunImportCommand(c.book, c.dir, [&c] { c.console.PollInterrupt(); });
  return Reaction::kClearScreen;
}
Reaction RemoveTimes(CommandContext& c) {
  RemovePlayer(c.console, c.book, false);
  return Reaction::kClearScreen;
}
Reaction RemoveTimesAndName(CommandContext& c) {
  RemovePlayer(c.console, c.book, true);
  return Reaction::kClearScreen;
}

Reaction SwitchViews(CommandContext& c) {
  c.book.MultiplayerMode = c.book.MultiplayerMode == 0 ? 1 : 0;
  return Reaction::kClearScreen;
}
// Capital M in the player view takes the cursor level to the multiplayer view.
Reaction SwitchViewsWithLevel(CommandContext& c) {
  if (c.book.MultiplayerMode == 0) c.book.CurrentLevel = CursorLevel(c.book);
  return SwitchViews(c);
}

Reaction Find(CommandContext& c) {
  FindPlayer(c.console, c.book);
  return Reaction::kClearScreen;
}
Reaction SelectPreset(CommandContext& c) {
  c.session.CurrentPreset = c.key.code - '0';
  return Reaction::kClearScreen;
}
Reaction EditPresets(CommandContext& c) {
  EditShowPresets(c.console, c.book, c.session);
  return Reaction::kClearScreen;
}
Reaction GotoTotals(CommandContext& c) {
  c.book.CurrentLevel = kInternalTotalSlot;
  return Reaction::kClearScreen;
}
Reaction Goto(CommandContext& c) {
  GotoLevel(c.console, c.book);
  return Reaction::kClearScreen;
}

// A file that cannot be written leaves the old one and rings the bell.
Reaction Export(CommandContext& c) {
  if (c.book.MultiplayerMode == 0)
    Report(c, ExportPelFile(c.book, c.dir));
  else
    Report(c, WriteLevelList(c.book, c.session, c.dir));
  return Reaction::kKeepScreen;
}

// Turning the reference ratings on keeps the screen; turning them off clears
// it in the player view, where the legend's labels change width.
Reaction ToggleRatingMode(CommandContext& c) {
  if (c.book.RatingMode == 0) {
    c.book.RatingMode = 1;
    return Reaction::kKeepScreen;
  }
  c.book.RatingMode = 0;
  return c.book.MultiplayerMode == 0 ? Reaction::kClearScreen : Reaction::kKeepScreen;
}

// The help screen clears the screen itself, on opening and on closing; Esc
// closing it ends the program as Esc in the view does.
Reaction Help(CommandContext& c) {
  return ShowHelp(c.console, c.book).code == kEsc ? Reaction::kLeave : Reaction::kKeepScreen;
}

Reaction Leave(CommandContext&) { return Reaction::kLeave; }

// Tested in this order; the first line whose key and mode fit runs. A key
// that no line takes leaves the screen as it is.
constexpr KeyCommand kKeyTable[] = {
    {{kScanLeft, KeyKind::kExtended}, kPlayerMode, MoveLeft},
    {{kScanRight, KeyKind::kExtended}, kPlayerMode, MoveRight},
    {{kScanUp, KeyKind::kExtended}, kPlayerMode, MoveUp},
    {{kScanDown, KeyKind::kExtended}, kPlayerMode, MoveDown},
    {{kTab, KeyKind::kAny}, kPlayerMode, NextReference},
    {{kScanShiftTab, KeyKind::kAny}, kPlayerMode, PreviousReference},
    {{kScanPgUp, KeyKind::kExtended}, kPlayerMode, PageUp},
    {{kScanPgDn, KeyKind::kExtended}, kPlayerMode, PageDown},
    {{kEnter, KeyKind::kAny}, kPlayerMode, TypeTime},
    {{'n', KeyKind::kPlain}, kPlayerMode, Name},
    {{'N', KeyKind::kPlain}, kPlayerMode, Name},
    {{'l', KeyKind::kPlain}, kPlayerMode, Load},
    {{'L', KeyKind::kPlain}, kPlayerMode, Load},
    {{'s', KeyKind::kPlain}, kPlayerMode, Save},
    {{'S', KeyKind::kPlain}, kPlayerMode, Save},

    {{'+', KeyKind::kAny}, kPlayerMode, NextPlayer},
    {{'=', KeyKind::kAny}, kPlayerMode, NextPlayer},
    {{'+', KeyKind::kAny}, kMultiplayerMode, NextLevel},
    {{'=', KeyKind::kAny}, kMultiplayerMode, NextLevel},
    {{kScanAltEquals, KeyKind::kExtended}, kPlayerMode, JumpPlayersUp},
    {{kScanAltEquals, KeyKind::kExtended}, kMultiplayerMode, JumpLevelsUp},
    {{'-', KeyKind::kAny}, kPlayerMode, PreviousPlayer},
    {{'-', KeyKind::kAny}, kMultiplayerMode, PreviousLevel},
    {{kScanAltMinus, KeyKind::kExtended}, kPlayerMode, JumpPlayersDown},
    {{kScanAltMinus, KeyKind::kExtended}, kMultiplayerMode, JumpLevelsDown},
    {{'i', KeyKind::kPlain}, kBothModes, Import},
    {{'I', KeyKind::kPlain}, kBothModes, Import},
    {{'r', KeyKind::kPlain}, kPlayerMode, RemoveTimes},
    {{'R', KeyKind::kPlain}, kPlayerMode, RemoveTimesAndName},
    {{'m', KeyKind::kPlain}, kBothModes, SwitchViews},
    {{'M', KeyKind::kPlain}, kBothModes, SwitchViewsWithLevel},
    {{'f', KeyKind::kPlain}, kPlayerMode, Find},
    {{'F', KeyKind::kPlain}, kPlayerMode, Find},
    {{'0', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'1', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'2', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'3', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'4', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'5', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'6', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'7', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'8', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'9', KeyKind::kPlain}, kBothModes, SelectPreset},
    {{'a', KeyKind::kPlain}, kBothModes, EditPresets},
    {{'A', KeyKind::kPlain}, kBothModes, EditPresets},
    {{'t', KeyKind::kPlain}, kMultiplayerMode, GotoTotals},
    {{'T', KeyKind::kPlain}, kMultiplayerMode, GotoTotals},
    {{'g', KeyKind::kPlain}, kMultiplayerMode, Goto},
    {{'G', KeyKind::kPlain}, kMultiplayerMode, Goto},
    {{'x', KeyKind::kPlain}, kBothModes, Export},
    {{'X', KeyKind::kPlain}, kBothModes, Export},
    {{'d', KeyKind::kPlain}, kBothModes, ToggleRatingMode},
    {{'D', KeyKind::kPlain}, kBothModes, ToggleRatingMode},
    {{'h', KeyKind::kPlain}, kBothModes, Help},
    {{'H', KeyKind::kPlain}, kBothModes, Help},
    // Code 27 ends the loop, whichever kind of key brought it.
    {{kEsc, KeyKind::kAny}, kBothModes, Leave},
};

bool Accepts(const KeyCommand& command, const Book& book, CommandKey key) {
  const ModeMask mode = book.MultiplayerMode == 0 ? kPlayerMode : kMultiplayerMode;
  return command.key.Matches(key) && (command.modes & mode) != 0;
}

void DrawCurrentView(Screen& screen, Book& book, Session& session) {
  if (book.MultiplayerMode == 0)
    DrawPlayerView(screen, book);
  else
    DrawMultiplayerView(screen, book, session);
}

Reaction RunCommand(CommandContext& context) {
  for (const KeyCommand& command : kKeyTable)
    if (Accepts(command, context.book, context.key)) return command.run(context);
  return Reaction::kKeepScreen;
}

}  // namespace

void RunCommandLoop(Book& book, Session& session, Console& console, const std::filesystem::path& dir,
                    SessionObserver* observer) {
  CommandContext context{book, session, console, dir, observer, {}};
  for (;;) {
    DrawCurrentView(console.screen(), book, session);
    context.key = ReadCommandKey(console);
    const Reaction reaction = RunCommand(context);
    if (observer) observer->AfterCommand(book);
    if (reaction == Reaction::kLeave) return;
    if (reaction == Reaction::kClearScreen) console.screen().Clear();
  }
}

}  // namespace varnatek
