// The show-preset editor: a cleared screen of all 100 rows with their flag in
// the current preset, edited with a cursor until Esc.
#pragma once

#include "book/book.h"
#include "terminal/dos_keys.h"
#include "terminal/screen.h"

namespace varnatek {

// The rows listed in each half of the editor.
inline constexpr int kRowsPerHalf = kPlayerCount / 2;

// The editor's cursor: a half (0 left, 1 right) and a row position in it.
struct PresetCursor {
  int half = 0;
  int row = 0;
  int book_row() const { return kRowsPerHalf * half + row; }
};

void DrawPresetEditor(Screen& screen, const Book& book, const ViewState& view, const PresetCursor& cursor);

// Acts on one keystroke: the arrows move the cursor, S, H and I show, hide or
// invert every row, Enter inverts the cursor's row, and the digits switch the
// preset being edited (the last one stays in CurrentPreset). False for Esc,
// which closes the editor.
bool PresetEditorKey(PresetCursor& cursor, Book& book, ViewState& view, Key key);

}  // namespace varnatek
