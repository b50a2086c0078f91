#include "views/save_failure_notice.h"

#include <array>

#include "views/centred_notice.h"
#include "views/command_key.h"

namespace varnatek {

void DrawSaveFailureNotice(Screen& screen, const WriteError& error) {
  const std::array<std::string, 4> lines = {
      "The book could not be saved.",
      error.file.filename().string() + ": " + error.reason,
      "",
      "Esc: try again   Ctrl-C: leave without saving",
  };
  DrawCentredNotice(screen, lines);
}

void ShowSaveFailureNotice(Console& console, const WriteError& error) {
  DrawSaveFailureNotice(console.screen(), error);
  try {
    while (ReadPlainKey(console) != kEsc) {
    }
  } catch (const SaveAndExit&) {
    // Esc on a terminal too small to show the notice: another try as well.
  }
}

}  // namespace varnatek
