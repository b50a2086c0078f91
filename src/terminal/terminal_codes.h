// The strings and flags of one terminal type, formed once from its terminfo
// entry when the terminal is opened, so that drawing needs no terminfo call:
// the frame output, the notice and the benchmarks' floors read them here.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/screen.h"

namespace varnatek {

// Strings kept one after another in one block, read by their number: the
// thousands of cursor strings take little room and need no allocation each.
struct StringTable {
  std::string bytes;
  std::vector<std::uint32_t> ends;  // where each string ends in bytes

  void Add(std::string_view s) {
    bytes += s;
    ends.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
  bool empty() const { return ends.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

// Positions are 0-based. An empty string or table means the terminal lacks the
// feature; padding marks ($<5>) are dropped, as no terminal this program
// meets needs delays.
struct TerminalCodes {
  // cup for every cell of the screen, row by row (always present); MoveTo
  // reads it.
  StringTable moves;
  std::vector<std::string> right;   // cuf by count, 0 to kColumns
  std::vector<std::string> column;  // hpa by column, 0 to kColumns
  std::vector<std::string> down;    // cud by count, 0 to kRows
  std::string carriage_return;
  std::string down_one;  // never used below the last row, where it would scroll
  // Sets a PC colour (0 to 31) from any state: normal attributes, black
  // background, the foreground, bold for the bright half on 8 colours, blink.
  std::array<std::string, 32> colour;
  // Changes only the foreground, to a terminal colour index (see Split).
  std::array<std::string, 16> foreground;
  std::string bold;
  std::string blink;
  std::string reset;
  bool bold_for_bright = false;  // fewer than 16 colours

  std::string clear;
  std::string keypad_on;   // smkx: the cursor keys send what terminfo says
  std::string keypad_off;  // rmkx
  // A clear, or a row that scrolls in, is blank in the background of the
  // colour in effect (bce); otherwise in the terminal's own, which may not be
  // black.
  bool erases_in_colour = false;
  bool alternate_screen = false;  // smcup: leaving takes the screen away
  bool auto_margin = false;       // am
  bool newline_glitch = false;    // xenl
  // The frame's last row is the terminal's, the terminal is 80 columns wide
  // and wraps without the newline glitch: writing the bottom-right cell of
  // the frame would scroll the whole screen. Follows the terminal's size.
  bool last_cell_scrolls = false;

  // Moving a run of rows (0-based, both ends included) up or down: a scroll
  // region (csr) with a line forward (ind) and back (ri), or deleting and
  // inserting lines (dl1, il1). Empty where the terminal lacks them.
  StringTable scroll_regions;  // csr by top * kRows + bottom; see ScrollRegion
  std::string scroll_forward;
  std::string scroll_reverse;
  std::string delete_line;
  std::string insert_line;

  std::string_view MoveTo(int row, int column) const {
    return moves[static_cast<std::size_t>(row * Screen::kColumns + column)];
  }
  bool HasScrollRegion() const { return !scroll_regions.empty(); }
  std::string_view ScrollRegion(int top, int bottom) const {
    return scroll_regions[static_cast<std::size_t>(top * Screen::kRows + bottom)];
  }

  struct Attributes {
    int foreground;
    bool bold;
    bool blink;
  };
  Attributes Split(std::uint8_t pc_colour) const {
    const int fg = pc_colour & 15;
    const bool blinks = (pc_colour & kBlink) != 0;
    if (bold_for_bright) return {fg & 7, (fg & 8) != 0, blinks};
    return {fg, false, blinks};
  }
};

}  // namespace varnatek
