// What it takes in bytes to bring a terminal from one frame to the next, by
// the terminal type's own terminfo strings: the floor, which writes only the
// cells that look different, and a naive repaint of all 4000 cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/frame_output.h"
#include "terminal/screen.h"
#include "terminal/terminal_codes.h"

namespace varnatek::bench {

// The strings of a terminal type, as the program forms them; nullopt when
// terminfo does not know the type, or it cannot place the cursor.
std::optional<TerminalCodes> LoadTerminalCodes(const std::string& term);

// The colour in effect on the terminal as far as the output has set it.
struct PaintState {
  static constexpr int kUnknown = -1;
  int colour = kUnknown;
};

// The floor from before to after: one cup per run of cells that look
// different, an SGR only where the colour a visible cell needs is not the one
// in effect (a blank looks the same in every colour), and the UTF-8 bytes of
// each cell's glyph.
std::size_t FloorBytes(const TerminalCodes& codes, const Screen& before, const Screen& after,
                       PaintState& state);

// The floor of a first frame on a terminal that shows anything: the colour,
// a clear, then the floor from the cleared screen.
std::size_t FirstFrameFloorBytes(const TerminalCodes& codes, const Screen& frame, PaintState& state);

// The floor of a frame of a window whose band moved: the cells that differ,
// or, where that is less, one scroll of the rows that moved (csr, a move and
// ind or ri per row, csr back to the whole terminal of rows rows) and then
// the cells that differ from what the scroll leaves.
std::size_t WindowFloorBytes(const TerminalCodes& codes, const Screen& before, const Screen& after,
                             std::optional<RowScroll> scroll, int rows, PaintState& state);

// Every cell written, row by row from a cup at its start, with an SGR
// wherever the colour changes.
std::size_t RepaintBytes(const TerminalCodes& codes, const Screen& frame, PaintState& state);

}  // namespace varnatek::bench
