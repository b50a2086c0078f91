// The floor and the naive repaint, counted by the same rules the terminal
// follows: the PC colours on the terminal's palette, blanks alike in every
// colour, the code page 437 glyphs as UTF-8.
#include "frame_cost.h"

#include <unistd.h>

#include <cstring>

#include "terminal/cp437.h"

// After every header of ours: term.h defines its capability names as macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace varnatek::bench {
namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Unpadded(const char* value) {
  std::string out;
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

struct Attributes {
  int foreground;
  bool bold;
  bool blink;
};

Attributes Split(const TermStrings& codes, int pc_colour) {
  const int fg = pc_colour & 15;
  const bool blink = (pc_colour & kBlink) != 0;
  if (codes.bold_for_bright) return {fg & 7, (fg & 8) != 0, blink};
  return {fg, false, blink};
}

std::string FullColour(const TermStrings& codes, int pc_colour) {
  const Attributes a = Split(codes, pc_colour);
  return codes.sgr0 + (a.bold ? codes.bold : "") + (a.blink ? codes.blink : "") + codes.foreground[a.foreground] +
         codes.black_background;
}

// The shortest SGR from the colour in effect to another: only what changes,
// unless bold or blink must go off, which only the full reset can do.
std::size_t ColourBytes(const TermStrings& codes, int from, int to) {
  const std::size_t full = FullColour(codes, to).size();
  if (from == PaintState::kUnknown) return full;
  const Attributes was = Split(codes, from);
  const Attributes now = Split(codes, to);
  if ((was.bold && !now.bold) || (was.blink && !now.blink)) return full;
  std::size_t added = 0;
  if (now.bold && !was.bold) added += codes.bold.size();
  if (now.blink && !was.blink) added += codes.blink.size();
  if (now.foreground != was.foreground) added += codes.foreground[now.foreground].size();
  return std::min(added, full);
}

bool LooksDifferent(const Cell& shown, const Cell& wanted) {
  if (IsBlankGlyph(shown.ch) && IsBlankGlyph(wanted.ch)) return false;
  return shown.ch != wanted.ch || shown.colour != wanted.colour;
}

// One cell written where the cursor stands.
std::size_t CellBytes(const TermStrings& codes, const Cell& cell, bool colour_matters, PaintState& state) {
  std::size_t bytes = GlyphUtf8(cell.ch).size();
  if (colour_matters && state.colour != cell.colour) {
    bytes += ColourBytes(codes, state.colour, cell.colour);
    state.colour = cell.colour;
  }
  return bytes;
}

}  // namespace

std::optional<TermStrings> LoadTermStrings(const std::string& term) {
  int error = 0;
  if (setupterm(term.c_str(), STDERR_FILENO, &error) != OK) return std::nullopt;
  TermStrings codes;
  codes.name = term;
  const char* cup = Capability("cup");
  codes.clear = Unpadded(Capability("clear"));
  if (cup == nullptr || codes.clear.empty()) return std::nullopt;
  for (int row = 0; row < Screen::kRows; ++row)
    for (int column = 0; column < Screen::kColumns; ++column)
      codes.cup[row][column] = Unpadded(tiparm(cup, row, column));
  codes.sgr0 = Unpadded(Capability("sgr0"));
  codes.bold = Unpadded(Capability("bold"));
  codes.blink = Unpadded(Capability("blink"));
  const char* setaf = Capability("setaf");
  const char* setab = Capability("setab");
  const int colours = tigetnum("colors");
  codes.bold_for_bright = colours < 16;
  if (setab != nullptr) codes.black_background = Unpadded(tiparm(setab, 0));
  for (int fg = 0; fg < 16 && setaf != nullptr; ++fg) {
    const int ansi = kPcToAnsi[fg & 7] + (fg & 8);
    codes.foreground[fg] = Unpadded(tiparm(setaf, codes.bold_for_bright ? ansi & 7 : ansi));
  }
  del_curterm(cur_term);
  return codes;
}

std::size_t FloorBytes(const TermStrings& codes, const Screen& before, const Screen& after, PaintState& state) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    bool in_run = false;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& wanted = after.At(column, row);
      if (!LooksDifferent(before.At(column, row), wanted)) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += codes.cup[row - 1][column - 1].size();
      in_run = true;
      const bool colour_matters = !IsBlankGlyph(wanted.ch) || state.colour == PaintState::kUnknown;
      bytes += CellBytes(codes, wanted, colour_matters, state);
    }
  }
  return bytes;
}

std::size_t FirstFrameFloorBytes(const TermStrings& codes, const Screen& frame, PaintState& state) {
  // The cleared screen: blanks, in the colour set before the clear.
  Screen cleared;
  cleared.Clear();
  state.colour = kLightGrey;
  return FullColour(codes, kLightGrey).size() + codes.clear.size() + FloorBytes(codes, cleared, frame, state);
}

std::size_t RepaintBytes(const TermStrings& codes, const Screen& frame, PaintState& state) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    bytes += codes.cup[row - 1][0].size();
    for (int column = 1; column <= Screen::kColumns; ++column)
      bytes += CellBytes(codes, frame.At(column, row), true, state);
  }
  return bytes;
}

}  // namespace varnatek::bench
