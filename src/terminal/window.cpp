// The window's rows: the pinned rows kept by their order where they fit, the
// band over the rest, and the marks beside what stays hidden.
#include "terminal/window.h"

#include <algorithm>
#include <bitset>

#include "files/cp437.h"

namespace varnatek {
namespace {

using RowSet = std::bitset<Screen::kRows + 1>;  // indexed by the 1-based row

RowRange Clamped(RowRange range) {
  if (range.empty()) return range;
  const int first = std::clamp(range.first, 1, Screen::kRows);
  return {first, std::clamp(range.last, first, Screen::kRows)};
}

bool HoldsContent(const Screen& screen, int row) {
  for (const Cell& cell : screen.Row(row))
    if (!IsBlankGlyph(cell.ch)) return true;
  return false;
}

// Puts a mark on the rightmost blank cell of a terminal row of the image;
// false when the row has none.
bool Mark(Screen& image, int terminal_row, std::uint8_t glyph) {
  for (int column = Screen::kColumns; column >= 1; --column) {
    if (!IsBlankGlyph(image.At(column, terminal_row + 1).ch)) continue;
    image.SetColour(kMarkColour);
    const char text[] = {static_cast<char>(glyph), '\0'};
    image.PrintAt(column, terminal_row + 1, text);
    return true;
  }
  return false;
}

}  // namespace

// The rows of one layout: which are pinned, the others in screen order (the
// rows the band runs over), and how many of those the band shows.
struct Window::Rows {
  RowSet pinned;
  std::array<std::uint8_t, Screen::kRows> free{};
  int free_count = 0;
  int band = 0;
  // The focus and the context as indices into free; -1 when every row of
  // them is pinned.
  int focus_first = -1;
  int focus_last = -1;
  int context_first = -1;
  int context_last = -1;
  // How many of the free rows go down to the last row of content.
  int content_count = 0;

  int IndexAtOrAfter(int row) const {
    for (int i = 0; i < free_count; ++i)
      if (free[i] >= row) return i;
    return free_count;
  }
  // The furthest the band goes: its last row on the last row of content.
  int LastStart() const { return std::max(content_count - band, 0); }
  // The least move of the band's first index that shows indices first to
  // last; the first wins where they do not fit.
  static int Showing(int start, int first, int last, int band) {
    if (first < 0) return start;
    if (last >= start + band) start = last - band + 1;
    return std::min(start, first);
  }
};

Window::Rows Window::Split(const ViewNeeds& needs, int terminal_rows) const {
  Rows rows;
  const int height = std::clamp(terminal_rows, 1, Screen::kRows);
  const RowRange focus = Clamped(needs.focus);
  const int focus_rows = focus.empty() ? 0 : std::min(focus.last - focus.first + 1, height);
  // A pinned row inside the focus takes no room of its own.
  int outside_focus = 0;
  for (const RowRange& range : needs.pinned) {
    const RowRange pinned = Clamped(range);
    if (pinned.empty()) continue;
    for (int row = pinned.first; row <= pinned.last; ++row) {
      if (rows.pinned[row]) continue;
      if (focus.Holds(row)) {
        rows.pinned[row] = true;
      } else if (outside_focus + 1 + focus_rows <= height) {
        rows.pinned[row] = true;
        ++outside_focus;
      }
    }
  }
  for (int row = 1; row <= Screen::kRows; ++row)
    if (!rows.pinned[row]) rows.free[rows.free_count++] = static_cast<std::uint8_t>(row);
  rows.band = std::min<int>(height - static_cast<int>(rows.pinned.count()), rows.free_count);
  const RowRange context = Clamped(needs.context);
  for (int i = 0; i < rows.free_count; ++i) {
    if (focus.Holds(rows.free[i])) {
      if (rows.focus_first < 0) rows.focus_first = i;
      rows.focus_last = i;
    }
    if (context.Holds(rows.free[i])) {
      if (rows.context_first < 0) rows.context_first = i;
      rows.context_last = i;
    }
  }
  rows.content_count = rows.IndexAtOrAfter(needs.last_content_row + 1);
  return rows;
}

WindowLayout Window::Fit(const ViewNeeds& needs, int terminal_rows) {
  if (needs.content != content_) {
    top_ = 1;
    content_ = needs.content;
  }
  const Rows rows = Split(needs, terminal_rows);
  int start = std::clamp(rows.IndexAtOrAfter(top_), 0, rows.LastStart());
  // The context where it fits, then the focus, whose first row wins where
  // the focus is taller than the band.
  start = Rows::Showing(start, rows.context_first, rows.context_last, rows.band);
  start = Rows::Showing(start, rows.focus_first, rows.focus_last, rows.band);
  RowSet shown = rows.pinned;
  for (int i = start; i < start + rows.band; ++i) shown[rows.free[i]] = true;
  if (rows.band > 0) top_ = rows.free[start];

  WindowLayout layout;
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (!shown[row]) continue;
    if (rows.band > 0 && row == rows.free[start]) layout.band_top = layout.rows;
    if (rows.band > 0 && row == rows.free[start + rows.band - 1]) layout.band_bottom = layout.rows;
    layout.in_band[layout.rows] = !rows.pinned[row];
    layout.shown[layout.rows++] = static_cast<std::uint8_t>(row);
  }
  // A pinned row between the band's ends splits it on the terminal.
  if (layout.band_bottom - layout.band_top != rows.band - 1) layout.band_top = layout.band_bottom = -1;
  return layout;
}

void Window::Move(WindowMove move, const ViewNeeds& needs, int terminal_rows) {
  const Rows rows = Split(needs, terminal_rows);
  if (rows.band <= 0) return;
  const int start = std::clamp(rows.IndexAtOrAfter(top_), 0, rows.LastStart());
  const int page = std::max(rows.band - 1, 1);
  int moved = start;
  switch (move) {
    case WindowMove::kLineUp:
      moved = start - 1;
      break;
    case WindowMove::kLineDown:
      moved = start + 1;
      break;
    case WindowMove::kPageUp:
      moved = start - page;
      break;
    case WindowMove::kPageDown:
      moved = start + page;
      break;
    case WindowMove::kTop:
      moved = 0;
      break;
    case WindowMove::kBottom:
      moved = rows.LastStart();
      break;
  }
  moved = std::clamp(moved, 0, rows.LastStart());
  // The focus stays in view: the band goes no further than still shows it.
  if (rows.focus_first >= 0) {
    moved = std::min(moved, rows.focus_first);
    if (rows.focus_last - moved >= rows.band)
      moved = std::min(rows.focus_last - rows.band + 1, rows.focus_first);
  }
  top_ = rows.free[std::clamp(moved, 0, rows.free_count - 1)];
}

std::optional<WindowMove> ScrollKeyMove(Key key) {
  struct ScrollKey {
    std::uint8_t scan;
    WindowMove move;
  };
  constexpr ScrollKey kScrollKeys[] = {
      {kScanUp, WindowMove::kLineUp},   {kScanDown, WindowMove::kLineDown},
      {kScanPgUp, WindowMove::kPageUp}, {kScanPgDn, WindowMove::kPageDown},
      {kScanHome, WindowMove::kTop},    {kScanEnd, WindowMove::kBottom},
  };
  if (!key.extended) return std::nullopt;
  for (const ScrollKey& k : kScrollKeys)
    if (k.scan == key.code) return k.move;
  return std::nullopt;
}

void ComposeWindow(const Screen& screen, const WindowLayout& layout, Screen& image) {
  image.Clear();
  for (int t = 0; t < layout.rows; ++t) image.CopyRow(t + 1, screen, layout.shown[t]);
  // Each run of hidden rows: the rows between two shown ones, above the first
  // and below the last.
  for (int t = 0; t <= layout.rows; ++t) {
    const int above = t == 0 ? 0 : layout.shown[t - 1];
    const int below = t == layout.rows ? Screen::kRows + 1 : layout.shown[t];
    bool hidden_content = false;
    for (int row = above + 1; row < below && !hidden_content; ++row)
      hidden_content = HoldsContent(screen, row);
    if (!hidden_content) continue;
    const bool has_above = t > 0;
    const bool has_below = t < layout.rows;
    // The band's side first, then the row above the hidden ones, then the one below.
    if (has_below && layout.in_band[t] && Mark(image, t, kMarkAbove)) continue;
    if (has_above && layout.in_band[t - 1] && Mark(image, t - 1, kMarkBelow)) continue;
    if (has_above && Mark(image, t - 1, kMarkBelow)) continue;
    if (has_below) Mark(image, t, kMarkAbove);
  }
}

std::optional<RowScroll> BandScroll(const WindowLayout& before, const WindowLayout& after) {
  if (before.rows != after.rows || before.band_top < 0 || before.band_top != after.band_top ||
      before.band_bottom != after.band_bottom)
    return std::nullopt;
  const int top = after.band_top;
  const int bottom = after.band_bottom;
  for (int t = 0; t < after.rows; ++t)
    if ((t < top || t > bottom) && before.shown[t] != after.shown[t]) return std::nullopt;
  // The band's rows are one run of the rows that are not pinned, so the shift
  // is the distance between the first rows, in the rows of either layout.
  int count = 0;
  for (int t = top; t <= bottom && count == 0; ++t) {
    if (before.shown[t] == after.shown[top]) count = t - top;
    if (after.shown[t] == before.shown[top]) count = top - t;
  }
  if (count == 0) return std::nullopt;
  for (int t = top; t <= bottom; ++t) {
    const int from = t + count;
    if (from >= top && from <= bottom && before.shown[from] != after.shown[t]) return std::nullopt;
  }
  return RowScroll{top, bottom, count};
}

}  // namespace varnatek
