// The frame output: the bytes that bring a terminal from what it shows to the
// Screen, built from the terminal's own strings, and the last screen printed
// as plain lines when the program leaves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/screen.h"
#include "terminal/terminal_codes.h"

namespace varnatek {

// What the terminal shows of the 80x50 screen, as far as the program knows.
struct ShownFrame {
  static constexpr std::uint8_t kUnknown = 0xFF;  // a cell's colour, or the colour in effect

  ShownFrame();
  void Forget();

  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells;
  int row = -1;  // the cursor; -1 when not known
  int column = -1;
  std::uint8_t colour = kUnknown;
};

// The shortest change of colour from one in effect (kUnknown: not known) to another.
std::string ColourChange(const TerminalCodes& codes, std::uint8_t from, std::uint8_t to);

// The bytes that bring the terminal from what it shows to the frame, and the
// record of what it then shows. Only cells that look different are written,
// each run reached by the shortest cursor move the terminal offers.
// rows: the frame's rows that the terminal shows, from the top.
std::string EmitFrameDiff(const TerminalCodes& codes, ShownFrame& shown, const Screen& frame,
                          int rows = Screen::kRows);

// The bytes that move the terminal rows top to bottom up by count (down where
// count is negative), the rows around them staying, and the record of what
// the terminal then shows; nullopt where the terminal has no way to do it.
// rows: the terminal's height.
std::optional<std::string> EmitRegionScroll(const TerminalCodes& codes, ShownFrame& shown, int top,
                                            int bottom, int count, int rows);

// A run of terminal rows, top to bottom (0-based), moving up by count, down
// where count is negative.
struct RowScroll {
  int top;
  int bottom;
  int count;
  friend bool operator==(const RowScroll&, const RowScroll&) = default;
};

// The bytes that bring a terminal of rows rows to the frame: the difference,
// or, where it is shorter, the scroll of a run of rows followed by the
// difference from what the scroll leaves.
std::string EmitScrolledFrame(const TerminalCodes& codes, ShownFrame& shown, const Screen& frame, int rows,
                              std::optional<RowScroll> scroll);

// The frame as plain lines with their colours, for printing after the
// terminal has left full-screen mode, so the last screen stays in view.
// full_row_wraps: the terminal moves to the next line by itself after a full
// 80-column row.
// rows: the frame's rows to print, from the top.
std::string EmitFramePrint(const TerminalCodes& codes, const Screen& frame, bool full_row_wraps,
                           int rows = Screen::kRows);

}  // namespace varnatek
