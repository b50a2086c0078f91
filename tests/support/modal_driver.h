// Drives one modal screen with a scripted console as the command loop does
// (draw, present, wait, the modal's key function) until it closes, for the
// tests of the modal screens on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"
#include "support/scripted_console.h"
#include "views/help_screen.h"
#include "views/input_box.h"
#include "views/preset_editor.h"
#include "views/time_entry.h"

namespace varnatek::testing {

// The input box over the screen as it stands; the text typed until Enter,
// nullopt for Esc. A refused key rings the bell.
inline std::optional<std::string> RunInputBox(ScriptedConsole& console, std::string_view prompt,
                                              std::uint8_t max_length) {
  InputBox box = OpenInputBox(prompt, max_length);
  for (;;) {
    DrawInputBox(console.screen(), box);
    console.Present();
    switch (InputBoxKey(box, console.ReadKey())) {
      case BoxOutcome::kEntered:
        return InputBoxText(box);
      case BoxOutcome::kCancelled:
        return std::nullopt;
      case BoxOutcome::kRefused:
        console.Bell();
        break;
      case BoxOutcome::kOpen:
        break;
    }
  }
}

// The time entry over the screen as it stands; the time after five digits,
// nullopt for Esc.
inline std::optional<std::uint32_t> RunTimeEntry(ScriptedConsole& console, const Book& book) {
  TimeEntry entry;
  for (;;) {
    DrawTimeEntry(console.screen(), book, entry);
    console.Present();
    const TimeEntryOutcome outcome = TimeEntryKey(entry, console.ReadKey());
    if (outcome.what == TimeEntryOutcome::kTyped) return outcome.time;
    if (outcome.what == TimeEntryOutcome::kCancelled) return std::nullopt;
  }
}

// The help page until one keystroke, which it returns, leaving a cleared screen.
inline Key RunHelp(ScriptedConsole& console, const Book& book) {
  DrawHelpScreen(console.screen(), book);
  console.Present();
  const Key key = console.ReadKey();
  console.screen().Clear();
  return key;
}

// The preset editor until Esc.
inline void RunPresetEditor(ScriptedConsole& console, Book& book, ViewState& view) {
  PresetCursor cursor;
  do {
    DrawPresetEditor(console.screen(), book, view, cursor);
    console.Present();
  } while (PresetEditorKey(cursor, book, view, console.ReadKey()));
}

}  // namespace varnatek::testing
