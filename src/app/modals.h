// The modal screens the command loop keeps on its stack: each is the state a
// view draws and a key changes, and what the loop does when it closes.
#pragma once

#include <variant>

#include "files/file_io.h"
#include "views/input_box.h"
#include "views/preset_editor.h"
#include "views/recovery_screen.h"
#include "views/time_entry.h"

namespace varnatek {

// What the text of an input box is for, once Enter ends it.
enum class TextCommand { kName, kLoad, kSave, kRemoveTimes, kRemoveTimesAndName, kFind, kGoto };

struct TextPrompt {
  TextCommand command;
  InputBox box;
};
struct HelpModal {};
struct PresetModal {
  PresetCursor cursor;
};
struct RecoveryModal {
  RecoveryScreen screen;
};
struct SaveFailureModal {
  WriteError error;
};

// The input box and the time entry are drawn over the view; the others on a
// cleared screen of their own.
using Modal = std::variant<TextPrompt, TimeEntry, HelpModal, PresetModal, RecoveryModal, SaveFailureModal>;

inline bool DrawnOverTheView(const Modal& modal) {
  return std::holds_alternative<TextPrompt>(modal) || std::holds_alternative<TimeEntry>(modal);
}

}  // namespace varnatek
