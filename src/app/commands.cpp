// The commands of the key table and what the text and time commands do with
// what was typed.
#include "app/commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "book/pel_file.h"
#include "book/player_file.h"
#include "exchange/import.h"
#include "exchange/level_list.h"
#include "exchange/ordering.h"
#include "files/c_text.h"

namespace varnatek {
namespace {

constexpr std::uint8_t kPageLevels = 20;
constexpr std::uint8_t kJump = 10;

// A write that fails is never silent: the result carries it to the loop.
CommandResult Written(Reaction reaction, const Result<>& written) {
  CommandResult result = reaction;
  if (!written) result.failure = FileFailure{FileFailure::Kind::kWrite, written.why_not()};
  return result;
}

FileFailure ReadFailure(const std::filesystem::path& file, const std::string& reason) {
  return {FileFailure::Kind::kRead, WriteError{file, reason}};
}

CommandResult Prompt(TextCommand command, std::string_view prompt, std::uint8_t max_length) {
  return Modal{TextPrompt{command, OpenInputBox(prompt, max_length)}};
}

// The name field and a typed text as the finder compares them: the text,
// then zero bytes up to 16.
std::array<char, kNameFieldSize> ZeroPadded(std::string_view text) {
  std::array<char, kNameFieldSize> padded{};
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kNameFieldSize), padded.begin());
  return padded;
}

// "Enter name to confirm": on an exact match the cursor player's 92 slots are
// emptied, and with remove_name the 16 bytes of the name too.
void RemovePlayer(Book& book, const std::string& text, bool remove_name) {
  const std::uint8_t player = CursorPlayer(book);
  if (text != NameText(book.PlayerNames[player])) return;
  book.TimeTable[player].fill(0);
  if (remove_name) book.PlayerNames[player].fill('\0');
}

// "Goto level": 1 to 92 go to that level (91 and 92 the totals), anything
// else to the first.
void GotoLevel(Book& book, const std::string& text) {
  const long n = LeadingNumber(text);
  book.CurrentLevel = (n >= 1 && n <= kLastLevel + 1) ? static_cast<std::uint8_t>(n - 1) : 0;
}

}  // namespace

namespace commands {

// The cursor moves without clearing: every field of the player view is
// redrawn to its width.
CommandResult MoveLeft(CommandContext& c) {
  if (c.book.CursorColumn > 0) --c.book.CursorColumn;
  return Reaction::kKeepScreen;
}
CommandResult MoveRight(CommandContext& c) {
  if (c.book.CursorColumn < kLastCursorColumn) ++c.book.CursorColumn;
  return Reaction::kKeepScreen;
}
CommandResult MoveUp(CommandContext& c) {
  if (c.book.CursorRow > 0)
    --c.book.CursorRow;
  else if (c.book.FirstRowLevel > 0)
    --c.book.FirstRowLevel;
  return Reaction::kKeepScreen;
}
CommandResult MoveDown(CommandContext& c) {
  if (c.book.CursorRow < kLastCursorRow)
    ++c.book.CursorRow;
  else if (c.book.FirstRowLevel < kLastFirstRowLevel)
    ++c.book.FirstRowLevel;
  return Reaction::kKeepScreen;
}
CommandResult NextReference(CommandContext& c) {
  c.book.ReferenceColumn = (c.book.ReferenceColumn + 1) % kColumnCount;
  return Reaction::kKeepScreen;
}
CommandResult PreviousReference(CommandContext& c) {
  c.book.ReferenceColumn = (c.book.ReferenceColumn + kColumnCount - 1) % kColumnCount;
  return Reaction::kKeepScreen;
}

// The cursor moves up the screen only while it is below row 20; otherwise the
// view scrolls first.
CommandResult PageUp(CommandContext& c) {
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
CommandResult PageDown(CommandContext& c) {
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

CommandResult TypeTime(CommandContext&) { return Modal{TimeEntry{}}; }
CommandResult Name(CommandContext&) { return Prompt(TextCommand::kName, "Name", 16); }
CommandResult Load(CommandContext&) { return Prompt(TextCommand::kLoad, "Filename", 8); }
CommandResult Save(CommandContext&) { return Prompt(TextCommand::kSave, "Filename", 8); }

CommandResult NextPlayer(CommandContext& c) {
  if (CursorPlayer(c.book) < kLastPlayer) ++CursorPlayer(c.book);
  return Reaction::kClearScreen;
}
CommandResult JumpPlayersUp(CommandContext& c) {
  if (CursorPlayer(c.book) < kLastPlayer + 1 - kJump) CursorPlayer(c.book) += kJump;
  return Reaction::kClearScreen;
}
CommandResult PreviousPlayer(CommandContext& c) {
  if (CursorPlayer(c.book) > 0) --CursorPlayer(c.book);
  return Reaction::kClearScreen;
}
CommandResult JumpPlayersDown(CommandContext& c) {
  if (CursorPlayer(c.book) > kJump - 1) CursorPlayer(c.book) -= kJump;
  return Reaction::kClearScreen;
}
CommandResult NextLevel(CommandContext& c) {
  if (c.book.CurrentLevel < kLastLevel) ++c.book.CurrentLevel;
  return Reaction::kClearScreen;
}
CommandResult JumpLevelsUp(CommandContext& c) {
  if (c.book.CurrentLevel < kLastLevel + 1 - kJump) c.book.CurrentLevel += kJump;
  return Reaction::kClearScreen;
}
CommandResult PreviousLevel(CommandContext& c) {
  if (c.book.CurrentLevel > 0) --c.book.CurrentLevel;
  return Reaction::kClearScreen;
}
CommandResult JumpLevelsDown(CommandContext& c) {
  if (c.book.CurrentLevel > kJump - 1) c.book.CurrentLevel -= kJump;
  return Reaction::kClearScreen;
}

CommandResult Import(CommandContext& c) {
  // A statistics file of any size: Ctrl-C and signals are answered while it is read.
  const std::filesystem::path file = StatisticsFile(c.dir);
  const ImportResult imported = ImportAsOnScreen(c.book, file, c.poll_interrupt);
  CommandResult result(Reaction::kClearScreen, ChangeCause::kImport);
  result.moved = imported.moved;
  result.lowered = imported.lowered;
  // The rows are ordered all the same; what the file did not give is told.
  if (imported.problem) result.failure = ReadFailure(file, imported.problem->reason);
  return result;
}
CommandResult RemoveTimes(CommandContext&) {
  return Prompt(TextCommand::kRemoveTimes, "Enter name to confirm", 16);
}
CommandResult RemoveTimesAndName(CommandContext&) {
  return Prompt(TextCommand::kRemoveTimesAndName, "Enter name to confirm", 16);
}

CommandResult SwitchViews(CommandContext& c) {
  c.book.MultiplayerMode = InMultiplayerMode(c.book) ? 0 : 1;
  return Reaction::kClearScreen;
}
// Capital M in the player view takes the cursor level to the multiplayer view.
CommandResult SwitchViewsWithLevel(CommandContext& c) {
  if (!InMultiplayerMode(c.book)) c.book.CurrentLevel = CursorLevel(c.book);
  return SwitchViews(c);
}

CommandResult Find(CommandContext&) { return Prompt(TextCommand::kFind, "Find Player", 16); }
CommandResult SelectPreset(CommandContext& c) {
  c.view.CurrentPreset = c.key.code - '0';
  return Reaction::kClearScreen;
}
CommandResult EditPresets(CommandContext&) { return Modal{PresetModal{}}; }
CommandResult GotoTotals(CommandContext& c) {
  c.book.CurrentLevel = kInternalTotalSlot;
  return Reaction::kClearScreen;
}
CommandResult Goto(CommandContext&) { return Prompt(TextCommand::kGoto, "Goto level", 2); }

// A file that cannot be written leaves the old one and rings the bell.
CommandResult Export(CommandContext& c) {
  if (!InMultiplayerMode(c.book)) return Written(Reaction::kKeepScreen, ExportPelFile(c.book, c.dir));
  return Written(Reaction::kKeepScreen, WriteLevelList(c.book, c.view, c.dir));
}

// Turning the reference ratings on keeps the screen; turning them off clears
// it in the player view, where the legend's labels change width.
CommandResult ToggleRatingMode(CommandContext& c) {
  if (c.book.RatingMode == 0) {
    c.book.RatingMode = 1;
    return Reaction::kKeepScreen;
  }
  c.book.RatingMode = 0;
  return InMultiplayerMode(c.book) ? Reaction::kKeepScreen : Reaction::kClearScreen;
}

CommandResult Help(CommandContext&) { return Modal{HelpModal{}}; }

CommandResult Leave(CommandContext&) { return Reaction::kLeave; }

}  // namespace commands

CommandResult FinishTextCommand(TextCommand command, CommandContext& c, const std::string& text) {
  Book& book = c.book;
  switch (command) {
    case TextCommand::kName:
      // At most 15 characters of the text name the cursor player.
      SetName(book.PlayerNames[CursorPlayer(book)], text);
      return {Reaction::kClearScreen, ChangeCause::kRenamed};
    case TextCommand::kLoad: {
      CommandResult result(Reaction::kClearScreen, ChangeCause::kPlayerFile);
      if (const Result<> loaded = LoadPlayerFile(book, text, c.dir); !loaded)
        result.failure = FileFailure{FileFailure::Kind::kRead, loaded.why_not()};
      return result;
    }
    case TextCommand::kSave:
      return Written(Reaction::kClearScreen, SavePlayerFile(book, text, c.dir));
    case TextCommand::kRemoveTimes:
      RemovePlayer(book, text, false);
      return {Reaction::kClearScreen, ChangeCause::kEmptied};
    case TextCommand::kRemoveTimesAndName:
      RemovePlayer(book, text, true);
      return {Reaction::kClearScreen, ChangeCause::kEmptied};
    case TextCommand::kFind:
      if (const int row = FindPlayerRow(book, text); row >= 0)
        CursorPlayer(book) = static_cast<std::uint8_t>(row);
      break;
    case TextCommand::kGoto:
      GotoLevel(book, text);
      break;
  }
  return Reaction::kClearScreen;
}

// The typed digits stand in the cursor cell until the view draws its time there.
CommandResult FinishTimeEntry(CommandContext& c, std::uint32_t time) {
  c.book.TimeTable[CursorPlayer(c.book)][CursorLevel(c.book)] = time;
  return Reaction::kKeepScreen;
}

int FindPlayerRow(const Book& book, std::string_view text) {
  const auto wanted = ZeroPadded(text);
  std::array<std::array<char, kNameFieldSize>, kPlayerCount> names;
  for (int p = 0; p < kPlayerCount; ++p) names[p] = ZeroPadded(NameText(book.PlayerNames[p]));
  for (int length = kNameFieldSize; length >= 1; --length)
    for (int p = 0; p < kPlayerCount; ++p)
      if (std::memcmp(wanted.data(), names[p].data(), length) == 0) return p;
  return -1;
}

}  // namespace varnatek
