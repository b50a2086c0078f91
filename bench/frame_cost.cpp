// The floor and the naive repaint, counted by the same rules the terminal
// follows: the PC colours on the terminal's palette, blanks alike in every
// colour, the code page 437 glyphs as UTF-8.
#include "frame_cost.h"

#include <unistd.h>

#include <cstdlib>

#include "files/cp437.h"
#include "terminal/frame_output.h"
#include "terminal/tty/terminfo.h"

// After every header of ours: term.h defines its capability names as macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
// Names of TerminalCodes that term.h also takes for its capabilities.
#undef scroll_forward
#undef scroll_reverse

namespace varnatek::bench {
namespace {

// The shortest SGR from the colour in effect to another, as the program
// changes colours: only what changes, unless bold or blink must go off.
std::size_t ColourBytes(const TerminalCodes& codes, int from, int to) {
  const auto known = from == PaintState::kUnknown ? ShownFrame::kUnknown : static_cast<std::uint8_t>(from);
  return ColourChange(codes, known, static_cast<std::uint8_t>(to)).size();
}

bool LooksDifferent(const Cell& shown, const Cell& wanted) {
  if (IsBlankGlyph(shown.ch) && IsBlankGlyph(wanted.ch)) return false;
  return shown.ch != wanted.ch || shown.colour != wanted.colour;
}

// One cell written where the cursor stands.
std::size_t CellBytes(const TerminalCodes& codes, const Cell& cell, bool colour_matters, PaintState& state) {
  std::size_t bytes = GlyphUtf8(cell.ch).size();
  if (colour_matters && state.colour != cell.colour) {
    bytes += ColourBytes(codes, state.colour, cell.colour);
    state.colour = cell.colour;
  }
  return bytes;
}

}  // namespace

std::optional<TerminalCodes> LoadTerminalCodes(const std::string& term) {
  int error = 0;
  if (setupterm(term.c_str(), STDERR_FILENO, &error) != OK) return std::nullopt;
  std::optional<TerminalCodes> codes;
  if (TerminfoString("cup") != nullptr && TerminfoString("clear") != nullptr)
    codes = TerminalCodesFromTerminfo();
  del_curterm(cur_term);
  return codes;
}

std::size_t FloorBytes(const TerminalCodes& codes, const Screen& before, const Screen& after,
                       PaintState& state) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    bool in_run = false;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& wanted = after.At(column, row);
      if (!LooksDifferent(before.At(column, row), wanted)) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += codes.MoveTo(row - 1, column - 1).size();
      in_run = true;
      const bool colour_matters = !IsBlankGlyph(wanted.ch) || state.colour == PaintState::kUnknown;
      bytes += CellBytes(codes, wanted, colour_matters, state);
    }
  }
  return bytes;
}

std::size_t FirstFrameFloorBytes(const TerminalCodes& codes, const Screen& frame, PaintState& state) {
  // The cleared screen: blanks, in the colour set before the clear.
  Screen cleared;
  cleared.Clear();
  state.colour = kLightGrey;
  return codes.colour[kLightGrey].size() + codes.clear.size() + FloorBytes(codes, cleared, frame, state);
}

std::size_t WindowFloorBytes(const TerminalCodes& codes, const Screen& before, const Screen& after,
                             std::optional<RowScroll> scroll, int rows, PaintState& state) {
  PaintState plain_state = state;
  const std::size_t plain = FloorBytes(codes, before, after, plain_state);
  const std::string& one_row = scroll && scroll->count > 0 ? codes.scroll_forward : codes.scroll_reverse;
  if (!scroll || !codes.HasScrollRegion() || one_row.empty()) {
    state = plain_state;
    return plain;
  }
  const int moved_rows = std::abs(scroll->count);
  std::size_t scrolled = codes.ScrollRegion(scroll->top, scroll->bottom).size() +
                         codes.MoveTo(scroll->count > 0 ? scroll->bottom : scroll->top, 0).size() +
                         moved_rows * one_row.size() + codes.ScrollRegion(0, rows - 1).size();
  // What the terminal shows after the scroll: the rows moved, the ones that
  // came in blank.
  Screen moved = before;
  for (int t = scroll->top; t <= scroll->bottom; ++t) {
    const int from = t + scroll->count;
    if (from >= scroll->top && from <= scroll->bottom) {
      moved.CopyRow(t + 1, before, from + 1);
    } else {
      moved.CopyRow(t + 1, Screen{}, 1);
    }
  }
  PaintState scrolled_state = state;
  scrolled += FloorBytes(codes, moved, after, scrolled_state);
  state = scrolled < plain ? scrolled_state : plain_state;
  return std::min(scrolled, plain);
}

std::size_t RepaintBytes(const TerminalCodes& codes, const Screen& frame, PaintState& state) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    bytes += codes.MoveTo(row - 1, 0).size();
    for (int column = 1; column <= Screen::kColumns; ++column)
      bytes += CellBytes(codes, frame.At(column, row), true, state);
  }
  return bytes;
}

}  // namespace varnatek::bench
