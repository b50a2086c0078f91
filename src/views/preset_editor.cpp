// The show-preset editor's drawing and key table.
#include "views/preset_editor.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "views/command_key.h"

namespace varnatek {
namespace {

constexpr int kHalfWidth = 39;  // the right half starts 39 columns after the left
constexpr int kNameColumn = 1;
constexpr int kFlagColumn = 30;

// What a key does; the table below is read from the top, and a key matches
// at most one line.
enum class Action { kLeft, kRight, kUp, kDown, kShowAll, kHideAll, kInvertAll, kInvertRow, kSelectPreset };

struct EditorKey {
  KeyPattern key;
  Action action;
};

// The kind matters where codes meet: the Up arrow (extended 72) is not H, PgUp
// (extended 73) is not I, Delete (extended 83) is not S, and an extended key
// with a digit's code selects no preset.
constexpr EditorKey kEditorKeys[] = {
    {{kScanLeft, KeyKind::kExtended}, Action::kLeft}, {{kScanRight, KeyKind::kExtended}, Action::kRight},
    {{kScanUp, KeyKind::kExtended}, Action::kUp},     {{kScanDown, KeyKind::kExtended}, Action::kDown},
    {{'s', KeyKind::kPlain}, Action::kShowAll},       {{'S', KeyKind::kPlain}, Action::kShowAll},
    {{'h', KeyKind::kPlain}, Action::kHideAll},       {{'H', KeyKind::kPlain}, Action::kHideAll},
    {{'i', KeyKind::kPlain}, Action::kInvertAll},     {{'I', KeyKind::kPlain}, Action::kInvertAll},
    {{kEnter, KeyKind::kAny}, Action::kInvertRow},    {{'0', KeyKind::kPlain}, Action::kSelectPreset},
    {{'1', KeyKind::kPlain}, Action::kSelectPreset},  {{'2', KeyKind::kPlain}, Action::kSelectPreset},
    {{'3', KeyKind::kPlain}, Action::kSelectPreset},  {{'4', KeyKind::kPlain}, Action::kSelectPreset},
    {{'5', KeyKind::kPlain}, Action::kSelectPreset},  {{'6', KeyKind::kPlain}, Action::kSelectPreset},
    {{'7', KeyKind::kPlain}, Action::kSelectPreset},  {{'8', KeyKind::kPlain}, Action::kSelectPreset},
    {{'9', KeyKind::kPlain}, Action::kSelectPreset},
};

// Any flag byte other than 0 counts as shown (a store file may hold any
// value); the editor itself writes only 1 and 0.
std::uint8_t Inverted(std::uint8_t flag) { return flag == 0 ? 1 : 0; }

void Apply(Action action, Key key, PresetCursor& cursor, Book& book, ViewState& view) {
  auto& flags = book.ShowPresets[view.CurrentPreset];
  switch (action) {
    case Action::kLeft:
      cursor.half = 0;
      break;
    case Action::kRight:
      cursor.half = 1;
      break;
    case Action::kUp:
      cursor.row = std::max(cursor.row - 1, 0);
      break;
    case Action::kDown:
      cursor.row = std::min(cursor.row + 1, kRowsPerHalf - 1);
      break;
    case Action::kShowAll:
      flags.fill(1);
      break;
    case Action::kHideAll:
      flags.fill(0);
      break;
    case Action::kInvertAll:
      for (auto& flag : flags) flag = Inverted(flag);
      break;
    case Action::kInvertRow:
      flags[cursor.book_row()] = Inverted(flags[cursor.book_row()]);
      break;
    case Action::kSelectPreset:
      view.CurrentPreset = key.code - '0';
      break;
  }
}

void DrawEditor(Screen& screen, const Book& book, std::uint8_t preset, const PresetCursor& cursor) {
  for (int half = 0; half < 2; ++half) {
    for (int row = 0; row < kRowsPerHalf; ++row) {
      const PresetCursor here{half, row};
      const int p = here.book_row();
      const int screen_row = row + 1;
      screen.SetColour(half == cursor.half && row == cursor.row ? kYellow : kBrightWhite);
      screen.PrintAt(kHalfWidth * half + kNameColumn, screen_row, NameText(book.PlayerNames[p]));
      const bool shown = book.ShowPresets[preset][p] != 0;
      screen.SetColour(shown ? kLightGreen : kLightRed);
      screen.PrintAt(kHalfWidth * half + kFlagColumn, screen_row, shown ? "Show" : "Hide");
    }
  }
  screen.SetFocus({cursor.row + 1, cursor.row + 1});
}

}  // namespace

void DrawPresetEditor(Screen& screen, const Book& book, const ViewState& view, const PresetCursor& cursor) {
  screen.Clear();
  DrawEditor(screen, book, view.CurrentPreset, cursor);
}

bool PresetEditorKey(PresetCursor& cursor, Book& book, ViewState& view, Key key) {
  // Code 27 ends the editor, whichever kind of key brought it.
  if (key.code == kEsc) return false;
  const auto line = std::find_if(std::begin(kEditorKeys), std::end(kEditorKeys),
                                 [key](const EditorKey& row) { return row.key.Matches(key); });
  if (line != std::end(kEditorKeys)) Apply(line->action, key, cursor, book, view);
  return true;
}

}  // namespace varnatek
