// The key table and the one loop: draw, present, wait, act, carry out.
#include "app/command_loop.h"

#include <vector>

#include "exchange/ranking.h"
#include "terminal/window.h"
#include "views/help_screen.h"
#include "views/multiplayer_view.h"
#include "views/player_view.h"
#include "views/save_failure_notice.h"

namespace varnatek {
namespace {

using namespace commands;

constexpr KeyBinding kKeyRows[] = {
    {{kScanLeft, KeyKind::kExtended}, kPlayerMode, MoveLeft, HelpLine::kNavigate},
    {{kScanRight, KeyKind::kExtended}, kPlayerMode, MoveRight, HelpLine::kNavigate},
    {{kScanUp, KeyKind::kExtended}, kPlayerMode, MoveUp, HelpLine::kNavigate},
    {{kScanDown, KeyKind::kExtended}, kPlayerMode, MoveDown, HelpLine::kNavigate},
    {{kTab, KeyKind::kAny}, kPlayerMode, NextReference, HelpLine::kNone},
    {{kScanShiftTab, KeyKind::kAny}, kPlayerMode, PreviousReference, HelpLine::kNone},
    {{kScanPgUp, KeyKind::kExtended}, kPlayerMode, PageUp, HelpLine::kNavigate},
    {{kScanPgDn, KeyKind::kExtended}, kPlayerMode, PageDown, HelpLine::kNavigate},
    {{kEnter, KeyKind::kAny}, kPlayerMode, TypeTime, HelpLine::kTypeTime},
    {{'n', KeyKind::kPlain}, kPlayerMode, Name, HelpLine::kName},
    {{'N', KeyKind::kPlain}, kPlayerMode, Name, HelpLine::kName},
    {{'l', KeyKind::kPlain}, kPlayerMode, Load, HelpLine::kLoadSave},
    {{'L', KeyKind::kPlain}, kPlayerMode, Load, HelpLine::kLoadSave},
    {{'s', KeyKind::kPlain}, kPlayerMode, Save, HelpLine::kLoadSave},
    {{'S', KeyKind::kPlain}, kPlayerMode, Save, HelpLine::kLoadSave},

    {{'+', KeyKind::kAny}, kPlayerMode, NextPlayer, HelpLine::kSelectPlayer},
    {{'=', KeyKind::kAny}, kPlayerMode, NextPlayer, HelpLine::kSelectPlayer},
    {{'+', KeyKind::kAny}, kMultiplayerMode, NextLevel, HelpLine::kSelectLevel},
    {{'=', KeyKind::kAny}, kMultiplayerMode, NextLevel, HelpLine::kSelectLevel},
    {{kScanAltEquals, KeyKind::kExtended}, kPlayerMode, JumpPlayersUp, HelpLine::kSelectPlayer},
    {{kScanAltEquals, KeyKind::kExtended}, kMultiplayerMode, JumpLevelsUp, HelpLine::kSelectLevel},
    {{'-', KeyKind::kAny}, kPlayerMode, PreviousPlayer, HelpLine::kSelectPlayer},
    {{'-', KeyKind::kAny}, kMultiplayerMode, PreviousLevel, HelpLine::kSelectLevel},
    {{kScanAltMinus, KeyKind::kExtended}, kPlayerMode, JumpPlayersDown, HelpLine::kSelectPlayer},
    {{kScanAltMinus, KeyKind::kExtended}, kMultiplayerMode, JumpLevelsDown, HelpLine::kSelectLevel},
    {{'i', KeyKind::kPlain}, kBothModes, Import, HelpLine::kImport},
    {{'I', KeyKind::kPlain}, kBothModes, Import, HelpLine::kImport},
    {{'r', KeyKind::kPlain}, kPlayerMode, RemoveTimes, HelpLine::kRemove},
    {{'R', KeyKind::kPlain}, kPlayerMode, RemoveTimesAndName, HelpLine::kRemove},
    {{'m', KeyKind::kPlain}, kBothModes, SwitchViews, HelpLine::kSwitchViews},
    {{'M', KeyKind::kPlain}, kBothModes, SwitchViewsWithLevel, HelpLine::kSwitchViews},
    {{'f', KeyKind::kPlain}, kPlayerMode, Find, HelpLine::kFind},
    {{'F', KeyKind::kPlain}, kPlayerMode, Find, HelpLine::kFind},
    {{'0', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'1', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'2', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'3', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'4', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'5', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'6', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'7', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'8', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'9', KeyKind::kPlain}, kBothModes, SelectPreset, HelpLine::kPresets},
    {{'a', KeyKind::kPlain}, kBothModes, EditPresets, HelpLine::kEditPresets},
    {{'A', KeyKind::kPlain}, kBothModes, EditPresets, HelpLine::kEditPresets},
    {{'t', KeyKind::kPlain}, kMultiplayerMode, GotoTotals, HelpLine::kTotals},
    {{'T', KeyKind::kPlain}, kMultiplayerMode, GotoTotals, HelpLine::kTotals},
    {{'g', KeyKind::kPlain}, kMultiplayerMode, Goto, HelpLine::kGoto},
    {{'G', KeyKind::kPlain}, kMultiplayerMode, Goto, HelpLine::kGoto},
    {{'x', KeyKind::kPlain}, kBothModes, Export, HelpLine::kExport},
    {{'X', KeyKind::kPlain}, kBothModes, Export, HelpLine::kExport},
    {{'d', KeyKind::kPlain}, kBothModes, ToggleRatingMode, HelpLine::kNone},
    {{'D', KeyKind::kPlain}, kBothModes, ToggleRatingMode, HelpLine::kNone},
    {{'h', KeyKind::kPlain}, kBothModes, Help, HelpLine::kNone},
    {{'H', KeyKind::kPlain}, kBothModes, Help, HelpLine::kNone},
    // Code 27 ends the loop, whichever kind of key brought it.
    {{kEsc, KeyKind::kAny}, kBothModes, Leave, HelpLine::kExit},
};

CommandResult RunCommand(CommandContext& context) {
  if (const KeyBinding* binding = BindingFor(context.key, context.book)) return binding->run(context);
  return Reaction::kKeepScreen;
}

class Loop {
 public:
  Loop(Book& book, ViewState& view, Console& console, const std::filesystem::path& dir, LoopHooks* hooks,
       std::optional<RecoveryScreen> recovery)
      : console_(console), hooks_(hooks), c_{book, view, dir, {}, [&console] { console.PollInterrupt(); }} {
    if (recovery) modals_.push_back(RecoveryModal{std::move(*recovery)});
  }

  LoopEnd Run() {
    for (;;) {
      Draw();
      console_.Present();
      c_.key = console_.ReadKey();
      if (c_.key == kUnholdableCharacter) {
        console_.Bell();
        continue;
      }
      // Moving the window changes nothing the book or the journal hold.
      if (const auto move = ScrollKeyMove(c_.key); move && ScrollKeysFree() && console_.ScrollWindow(*move))
        continue;
      cause_ = ChangeCause::kTyped;
      moved_ = RowsInOrder();
      lowered_ = {};
      const std::optional<LoopEnd> end = Act();
      CheckViewStateInRange(c_.book, "after a key");
      if (hooks_) hooks_->AfterKey(c_.book, cause_, moved_, lowered_);
      if (end) return *end;
    }
  }

 private:
  Screen& screen() { return console_.screen(); }

  // The multiplayer view alone gives Up, Down, PgUp, PgDn, Home and End no
  // meaning, so on a smaller terminal they are the window's there; on every
  // other screen they are the screen's keys, and the window follows its focus.
  bool ScrollKeysFree() const { return modals_.empty() && InMultiplayerMode(c_.book); }

  // The view is drawn over what the screen holds from the one value the turn
  // computes for it (the player view's column totals, or the ranking the
  // multiplayer view shows, after the total slots are brought up to date when
  // it shows one); a modal screen of its own clears it.
  void Draw() {
    if (modals_.empty() || DrawnOverTheView(modals_.back())) {
      if (!InMultiplayerMode(c_.book)) {
        DrawPlayerView(screen(), c_.book, TotalColumns(c_.book));
      } else {
        UpdateShownTotalSlots(c_.book);
        DrawMultiplayerView(screen(), c_.book, RankShownLevel(c_.book, c_.view));
      }
    }
    if (modals_.empty()) return;
    std::visit([this](const auto& modal) { DrawModal(modal); }, modals_.back());
  }

  void DrawModal(const TextPrompt& prompt) { DrawInputBox(screen(), prompt.box); }
  void DrawModal(const TimeEntry& entry) { DrawTimeEntry(screen(), c_.book, entry); }
  void DrawModal(const HelpModal&) { DrawHelpScreen(screen(), c_.book); }
  void DrawModal(const PresetModal& editor) { DrawPresetEditor(screen(), c_.book, c_.view, editor.cursor); }
  void DrawModal(const RecoveryModal& recovery) { DrawRecoveryScreen(screen(), recovery.screen); }
  void DrawModal(const SaveFailureModal& notice) { DrawSaveFailureNotice(screen(), notice.error); }

  // The key goes to the modal screen on top, else to the key table.
  std::optional<LoopEnd> Act() {
    if (modals_.empty()) return CarryOut(RunCommand(c_));
    return std::visit([this](auto& modal) { return OnKey(modal); }, modals_.back());
  }

  // What a command did: its change kept for the hooks, a file it could not
  // read or write told at once by the bell and to the hooks for the line at
  // exit, then its modal screen opened or its reaction.
  std::optional<LoopEnd> CarryOut(CommandResult result) {
    cause_ = result.cause;
    moved_ = result.moved;
    lowered_ = result.lowered;
    if (result.failure) {
      console_.Bell();
      if (hooks_ && result.failure->kind == FileFailure::Kind::kWrite)
        hooks_->WriteFailed(result.failure->error);
      if (hooks_ && result.failure->kind == FileFailure::Kind::kRead)
        hooks_->ReadFailed(result.failure->error);
    }
    if (result.open) {
      modals_.push_back(std::move(*result.open));
      return std::nullopt;
    }
    return React(result.reaction);
  }

  std::optional<LoopEnd> React(Reaction reaction) {
    if (reaction == Reaction::kClearScreen) screen().Clear();
    if (reaction != Reaction::kLeave) return std::nullopt;
    // Leaving is only a request: if the save fails this returns no end and the loop goes on.
    return TrySave();
  }

  // The program stays open until the book is written or the user leaves
  // without it (Ctrl-C at the notice); the journal keeps the session.
  std::optional<LoopEnd> TrySave() {
    const Result<> saved = hooks_ ? hooks_->Save(c_.book) : Result<>();
    if (saved) return LoopEnd::kSaved;
    modals_.push_back(SaveFailureModal{saved.why_not()});
    return std::nullopt;
  }

  // Closes the modal on top and does what the loop does after a command.
  std::optional<LoopEnd> Close(Reaction reaction) {
    // Popped before React, which may push the save-failure notice. The other way round, the pop
    // would take away that notice and leave the old modal open.
    modals_.pop_back();
    return React(reaction);
  }

  // Esc leaves a box and its command does nothing; the screen is cleared as
  // after the command.
  std::optional<LoopEnd> OnKey(TextPrompt& prompt) {
    switch (InputBoxKey(prompt.box, c_.key)) {
      case BoxOutcome::kOpen:
        return std::nullopt;
      case BoxOutcome::kRefused:
        console_.Bell();
        return std::nullopt;
      case BoxOutcome::kCancelled:
        return Close(Reaction::kClearScreen);
      case BoxOutcome::kEntered:
        break;
    }
    const TextCommand command = prompt.command;
    const std::string text = InputBoxText(prompt.box);
    modals_.pop_back();
    return CarryOut(FinishTextCommand(command, c_, text));
  }

  // Esc leaves the time entry with the time as it was.
  std::optional<LoopEnd> OnKey(TimeEntry& entry) {
    const TimeEntryOutcome outcome = TimeEntryKey(entry, c_.key);
    if (outcome.what == TimeEntryOutcome::kOpen) return std::nullopt;
    modals_.pop_back();
    if (outcome.what == TimeEntryOutcome::kCancelled) return React(Reaction::kKeepScreen);
    return CarryOut(FinishTimeEntry(c_, outcome.time));
  }

  // Any keystroke closes the help screen, which leaves a cleared screen; Esc
  // there ends the program as Esc in the view does.
  std::optional<LoopEnd> OnKey(HelpModal&) {
    // Cleared directly because one reaction cannot both clear and leave.
    screen().Clear();
    return Close(c_.key.code == kEsc ? Reaction::kLeave : Reaction::kKeepScreen);
  }

  std::optional<LoopEnd> OnKey(PresetModal& editor) {
    // True means the editor stays open.
    if (PresetEditorKey(editor.cursor, c_.book, c_.view, c_.key)) return std::nullopt;
    return Close(Reaction::kClearScreen);
  }

  std::optional<LoopEnd> OnKey(RecoveryModal& recovery) {
    const std::optional<RecoveryChoice> choice = RecoveryKey(recovery.screen, c_.key);
    if (!choice) return std::nullopt;
    if (*choice == RecoveryChoice::kLeave) return LoopEnd::kNotStarted;
    if (hooks_) hooks_->Recovered(*choice, c_.book);
    return Close(Reaction::kClearScreen);
  }

  std::optional<LoopEnd> OnKey(SaveFailureModal&) {
    if (!SaveFailureNoticeRetries(c_.key)) return std::nullopt;
    // The old notice goes before the new try, so three failures in a row still leave one notice,
    // with the latest error.
    modals_.pop_back();
    return TrySave();
  }

  Console& console_;
  LoopHooks* hooks_;
  CommandContext c_;
  std::vector<Modal> modals_;
  // The change of the key being carried out, for the hooks.
  ChangeCause cause_ = ChangeCause::kTyped;
  RowMoves moved_ = RowsInOrder();
  LoweredSlots lowered_{};
};

}  // namespace

const std::span<const KeyBinding> kKeyTable = kKeyRows;

const KeyBinding* BindingFor(Key key, const Book& book) {
  const ModeMask mode = InMultiplayerMode(book) ? kMultiplayerMode : kPlayerMode;
  for (const KeyBinding& binding : kKeyTable)
    if (binding.key.Matches(key) && (binding.modes & mode) != 0) return &binding;
  return nullptr;
}

LoopEnd RunCommandLoop(Book& book, ViewState& view, Console& console, const std::filesystem::path& dir,
                       LoopHooks* hooks, std::optional<RecoveryScreen> recovery) {
  return Loop(book, view, console, dir, hooks, std::move(recovery)).Run();
}

}  // namespace varnatek
