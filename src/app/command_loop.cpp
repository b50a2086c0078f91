// The command loop and its key table: which key runs which command in which
// view, and whether the screen is cleared after it.
#include "app/command_loop.h"

#include <iterator>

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
};

// plain: only when LastKeyExtended is 0; extended: only when it is 1; any:
// the flag is not looked at, so F3 (scan code 61) acts as '=' and Alt-X (45) as '-'.
enum class KeyKind { kPlain, kExtended, kAny };
enum ModeMask : std::uint8_t { kPlayerMode = 1, kMultiplayerMode = 2, kBothModes = 3 };
enum class Clears { kNo, kYes };

struct KeyCommand {
  std::uint8_t code;
  KeyKind kind;
  ModeMask modes;
  Clears clears;
  void (*run)(CommandContext&);
};

constexpr std::uint8_t kPageLevels = 20;
constexpr std::uint8_t kJump = 10;

std::uint8_t& CursorPlayerSlot(CommandContext& c) { return c.book.ShownPlayers[c.book.CursorColumn]; }

void MoveLeft(CommandContext& c) {
  if (c.book.CursorColumn > 0) --c.book.CursorColumn;
}
void MoveRight(CommandContext& c) {
  if (c.book.CursorColumn < kLastCursorColumn) ++c.book.CursorColumn;
}
void MoveUp(CommandContext& c) {
  if (c.book.CursorRow > 0)
    --c.book.CursorRow;
  else if (c.book.FirstRowLevel > 0)
    --c.book.FirstRowLevel;
}
void MoveDown(CommandContext& c) {
  if (c.book.CursorRow < kLastCursorRow)
    ++c.book.CursorRow;
  else if (c.book.FirstRowLevel < kLastFirstRowLevel)
    ++c.book.FirstRowLevel;
}
void NextReference(CommandContext& c) { c.book.ReferenceColumn = (c.book.ReferenceColumn + 1) % 3; }
void PreviousReference(CommandContext& c) { c.book.ReferenceColumn = (c.book.ReferenceColumn + 2) % 3; }

// The cursor moves up the screen only while it is below row 20; otherwise the
// view scrolls first.
void PageUp(CommandContext& c) {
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
}

// The cursor moves down the screen first and scrolls only at the bottom row.
void PageDown(CommandContext& c) {
  Book& b = c.book;
  const int row = b.CursorRow + kPageLevels;
  if (row <= kLastCursorRow) {
    b.CursorRow = static_cast<std::uint8_t>(row);
    return;
  }
  const int first = b.FirstRowLevel + (row - kLastCursorRow);
  b.CursorRow = kLastCursorRow;
  b.FirstRowLevel = static_cast<std::uint8_t>(first > kLastFirstRowLevel ? kLastFirstRowLevel : first);
}

void TypeTime(CommandContext& c) { EnterTime(c.console, c.book, c.session); }
void Name(CommandContext& c) { SetPlayerName(c.console, c.book); }
void Load(CommandContext& c) { LoadPlayerFile(c.book, InputBox(c.console, "Filename", 8), c.dir); }
void Save(CommandContext& c) { SavePlayerFile(c.book, InputBox(c.console, "Filename", 8), c.dir); }

void NextPlayer(CommandContext& c) {
  if (CursorPlayerSlot(c) < kLastPlayer) ++CursorPlayerSlot(c);
}
void JumpPlayersUp(CommandContext& c) {
  if (CursorPlayerSlot(c) < kLastPlayer + 1 - kJump) CursorPlayerSlot(c) += kJump;
}
void PreviousPlayer(CommandContext& c) {
  if (CursorPlayerSlot(c) > 0) --CursorPlayerSlot(c);
}
void JumpPlayersDown(CommandContext& c) {
  if (CursorPlayerSlot(c) > kJump - 1) CursorPlayerSlot(c) -= kJump;
}
void NextLevel(CommandContext& c) {
  if (c.book.CurrentLevel < kLastLevel) ++c.book.CurrentLevel;
}
void JumpLevelsUp(CommandContext& c) {
  if (c.book.CurrentLevel < kLastLevel + 1 - kJump) c.book.CurrentLevel += kJump;
}
void PreviousLevel(CommandContext& c) {
  if (c.book.CurrentLevel > 0) --c.book.CurrentLevel;
}
void JumpLevelsDown(CommandContext& c) {
  if (c.book.CurrentLevel > kJump - 1) c.book.CurrentLevel -= kJump;
}

void Import(CommandContext& c) { RunImportCommand(c.book, c.dir); }
void RemoveTimes(CommandContext& c) { RemovePlayer(c.console, c.book, false); }
void RemoveTimesAndName(CommandContext& c) { RemovePlayer(c.console, c.book, true); }

void SwitchViews(CommandContext& c) { c.book.MultiplayerMode = c.book.MultiplayerMode == 0 ? 1 : 0; }
// Capital M in the player view takes the cursor level to the multiplayer view.
void SwitchViewsWithLevel(CommandContext& c) {
  if (c.book.MultiplayerMode == 0) c.book.CurrentLevel = CursorLevel(c.book);
  SwitchViews(c);
}

void Find(CommandContext& c) { FindPlayer(c.console, c.book); }
void SelectPreset(CommandContext& c) { c.session.CurrentPreset = c.session.LastKey - '0'; }
void EditPresets(CommandContext& c) { EditShowPresets(c.console, c.book, c.session); }
void GotoTotals(CommandContext& c) { c.book.CurrentLevel = kInternalTotalSlot; }
void Goto(CommandContext& c) { GotoLevel(c.console, c.book); }

// A file that cannot be written leaves the old one; nothing is shown either way.
void Export(CommandContext& c) {
  if (c.book.MultiplayerMode == 0)
    ExportPelFile(c.book, c.dir);
  else
    WriteLevelList(c.book, c.session, c.dir);
}

// Turning the reference ratings on keeps the screen; turning them off clears
// it in the player view, where the legend's labels change width.
void ToggleRatingMode(CommandContext& c) {
  if (c.book.RatingMode == 0) {
    c.book.RatingMode = 1;
    return;
  }
  c.book.RatingMode = 0;
  if (c.book.MultiplayerMode == 0) c.console.screen().Clear();
}

void Help(CommandContext& c) { ShowHelp(c.console, c.book, c.session); }

// Tested in this order; the first line whose code, kind and mode fit runs.
constexpr KeyCommand kKeyTable[] = {
    {kScanLeft, KeyKind::kExtended, kPlayerMode, Clears::kNo, MoveLeft},
    {kScanRight, KeyKind::kExtended, kPlayerMode, Clears::kNo, MoveRight},
    {kScanUp, KeyKind::kExtended, kPlayerMode, Clears::kNo, MoveUp},
    {kScanDown, KeyKind::kExtended, kPlayerMode, Clears::kNo, MoveDown},
    {kTab, KeyKind::kAny, kPlayerMode, Clears::kNo, NextReference},
    {kScanShiftTab, KeyKind::kAny, kPlayerMode, Clears::kNo, PreviousReference},
    {kScanPgUp, KeyKind::kExtended, kPlayerMode, Clears::kNo, PageUp},
    {kScanPgDn, KeyKind::kExtended, kPlayerMode, Clears::kNo, PageDown},
    {kEnter, KeyKind::kAny, kPlayerMode, Clears::kNo, TypeTime},
    {'n', KeyKind::kPlain, kPlayerMode, Clears::kYes, Name},
    {'N', KeyKind::kPlain, kPlayerMode, Clears::kYes, Name},
    {'l', KeyKind::kPlain, kPlayerMode, Clears::kYes, Load},
    {'L', KeyKind::kPlain, kPlayerMode, Clears::kYes, Load},
    {'s', KeyKind::kPlain, kPlayerMode, Clears::kYes, Save},
    {'S', KeyKind::kPlain, kPlayerMode, Clears::kYes, Save},

    {'+', KeyKind::kAny, kPlayerMode, Clears::kYes, NextPlayer},
    {'=', KeyKind::kAny, kPlayerMode, Clears::kYes, NextPlayer},
    {'+', KeyKind::kAny, kMultiplayerMode, Clears::kYes, NextLevel},
    {'=', KeyKind::kAny, kMultiplayerMode, Clears::kYes, NextLevel},
    {kScanAltEquals, KeyKind::kExtended, kPlayerMode, Clears::kYes, JumpPlayersUp},
    {kScanAltEquals, KeyKind::kExtended, kMultiplayerMode, Clears::kYes, JumpLevelsUp},
    {'-', KeyKind::kAny, kPlayerMode, Clears::kYes, PreviousPlayer},
    {'-', KeyKind::kAny, kMultiplayerMode, Clears::kYes, PreviousLevel},
    {kScanAltMinus, KeyKind::kExtended, kPlayerMode, Clears::kYes, JumpPlayersDown},
    {kScanAltMinus, KeyKind::kExtended, kMultiplayerMode, Clears::kYes, JumpLevelsDown},
    {'i', KeyKind::kPlain, kBothModes, Clears::kYes, Import},
    {'I', KeyKind::kPlain, kBothModes, Clears::kYes, Import},
    {'r', KeyKind::kPlain, kPlayerMode, Clears::kYes, RemoveTimes},
    {'R', KeyKind::kPlain, kPlayerMode, Clears::kYes, RemoveTimesAndName},
    {'m', KeyKind::kPlain, kBothModes, Clears::kYes, SwitchViews},
    {'M', KeyKind::kPlain, kBothModes, Clears::kYes, SwitchViewsWithLevel},
    {'f', KeyKind::kPlain, kPlayerMode, Clears::kYes, Find},
    {'F', KeyKind::kPlain, kPlayerMode, Clears::kYes, Find},
    {'0', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'1', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'2', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'3', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'4', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'5', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'6', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'7', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'8', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'9', KeyKind::kPlain, kBothModes, Clears::kYes, SelectPreset},
    {'a', KeyKind::kPlain, kBothModes, Clears::kYes, EditPresets},
    {'A', KeyKind::kPlain, kBothModes, Clears::kYes, EditPresets},
    {'t', KeyKind::kPlain, kMultiplayerMode, Clears::kYes, GotoTotals},
    {'T', KeyKind::kPlain, kMultiplayerMode, Clears::kYes, GotoTotals},
    {'g', KeyKind::kPlain, kMultiplayerMode, Clears::kYes, Goto},
    {'G', KeyKind::kPlain, kMultiplayerMode, Clears::kYes, Goto},
    {'x', KeyKind::kPlain, kBothModes, Clears::kNo, Export},
    {'X', KeyKind::kPlain, kBothModes, Clears::kNo, Export},
    {'d', KeyKind::kPlain, kBothModes, Clears::kNo, ToggleRatingMode},
    {'D', KeyKind::kPlain, kBothModes, Clears::kNo, ToggleRatingMode},
    // The help screen clears the screen itself, on opening and on closing.
    {'h', KeyKind::kPlain, kBothModes, Clears::kNo, Help},
    {'H', KeyKind::kPlain, kBothModes, Clears::kNo, Help},
};

bool Fits(const KeyCommand& command, const Book& book, const Session& session) {
  if (command.code != session.LastKey) return false;
  if (command.kind == KeyKind::kPlain && session.LastKeyExtended != 0) return false;
  if (command.kind == KeyKind::kExtended && session.LastKeyExtended == 0) return false;
  const ModeMask mode = book.MultiplayerMode == 0 ? kPlayerMode : kMultiplayerMode;
  return (command.modes & mode) != 0;
}

void DrawCurrentView(Screen& screen, Book& book, Session& session) {
  if (book.MultiplayerMode == 0)
    DrawPlayerView(screen, book);
  else
    DrawMultiplayerView(screen, book, session);
}

void RunCommand(CommandContext& context) {
  for (const KeyCommand& command : kKeyTable) {
    if (!Fits(command, context.book, context.session)) continue;
    command.run(context);
    if (command.clears == Clears::kYes) context.console.screen().Clear();
    return;
  }
}

}  // namespace

void RunCommandLoop(Book& book, Session& session, Console& console, const std::filesystem::path& dir) {
  CommandContext context{book, session, console, dir};
  while (session.LastKey != kEsc) {
    DrawCurrentView(console.screen(), book, session);
    ReadCommandKey(console, session);
    RunCommand(context);
  }
}

}  // namespace varnatek
