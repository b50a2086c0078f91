// The window onto the 80x50 screen that a terminal of fewer rows shows: the
// rows the screen pins, where they fit, and a band of the other rows that
// follows the screen's focus, scrolling as little as it can. Which rows go
// where, the marks of what is out of view, and how the band moved between
// two frames; the tty keeps the window and sends its frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "terminal/console.h"
#include "terminal/frame_output.h"
#include "terminal/key_decoder.h"
#include "terminal/screen.h"

namespace varnatek {

// Terminals of fewer rows than this show the small-terminal notice instead.
inline constexpr int kSmallestWindowRows = 24;

// The glyphs of the marks: hidden rows above, hidden rows below.
inline constexpr std::uint8_t kMarkAbove = 0x1E;  // ▲
inline constexpr std::uint8_t kMarkBelow = 0x1F;  // ▼
inline constexpr std::uint8_t kMarkColour = kLightGrey;

struct WindowLayout {
  int rows = 0;  // terminal rows in use
  // The screen row (1-based) on each terminal row (0-based), in screen order.
  std::array<std::uint8_t, Screen::kRows> shown{};
  // Which terminal rows belong to the band (the others are pinned).
  std::array<bool, Screen::kRows> in_band{};
  // The band's terminal rows, where they are one run with no pinned row
  // between them; -1 otherwise.
  int band_top = -1;
  int band_bottom = -1;
  friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// The move of a scroll key (Up, Down, PgUp, PgDn, Home, End); nullopt for
// every other key.
std::optional<WindowMove> ScrollKeyMove(Key key);

// The window starts at the top of the screen, goes back there for a screen
// of other content, and keeps its place through a resize, so that a terminal
// resized and back shows what it showed before. The band never runs past the
// screen's last row of content where it has a choice.
class Window {
 public:
  // The layout for a terminal of terminal_rows rows (fewer than the screen's):
  // the band moved as little as it can to bring the focus in view, and the
  // context beside it where there is room.
  WindowLayout Fit(const ViewNeeds& needs, int terminal_rows);

  // Moves the band by a line, a page (the band's height less one row), or to
  // an end (the last row of content at the terminal's bottom); the focus stays
  // in view.
  void Move(WindowMove move, const ViewNeeds& needs, int terminal_rows);

 private:
  struct Rows;
  Rows Split(const ViewNeeds& needs, int terminal_rows) const;
  int top_ = 1;                // the screen row of the band's first row
  std::uint32_t content_ = 0;  // the content of the last frame fitted
};

// The terminal's image of the window: the shown rows from the top, and a mark
// beside each run of hidden rows that holds content, on a blank cell of the
// shown row next to it (the band's side first), never over content.
void ComposeWindow(const Screen& screen, const WindowLayout& layout, Screen& image);

// How the band moved from one layout to the next, where the rest stayed: a
// scroll of the terminal rows it stands on (see RowScroll).
std::optional<RowScroll> BandScroll(const WindowLayout& before, const WindowLayout& after);

}  // namespace varnatek
