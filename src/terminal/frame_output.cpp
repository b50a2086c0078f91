// The frame output: which cells differ from what the terminal shows, and the
// shortest cursor moves and colour changes that reach and write them.
#include "terminal/frame_output.h"

#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "files/cp437.h"

namespace varnatek {
namespace {

// Rows of cells are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

bool LooksAlike(const Cell& shown, const Cell& wanted) {
  if (shown.colour == ShownFrame::kUnknown) return false;
  if (IsBlankGlyph(shown.ch) && IsBlankGlyph(wanted.ch)) return true;
  return shown.ch == wanted.ch && shown.colour == wanted.colour;
}

void KeepShorter(std::optional<std::string>& best, std::string candidate) {
  if (!best || candidate.size() < best->size()) best = std::move(candidate);
}

// Writing the cells again moves the cursor too, and is often the shortest
// move over a gap of a few cells: possible where the terminal is known to show
// them in the colour in effect (or as blanks, which have no colour of their own).
std::optional<std::string> Rewrite(const ShownFrame& shown, int row, int from, int to) {
  if (shown.colour == ShownFrame::kUnknown) return std::nullopt;
  std::string out;
  for (int c = from; c < to; ++c) {
    const Cell& cell = shown.cells[row][c];
    if (cell.colour == ShownFrame::kUnknown) return std::nullopt;
    if (!IsBlankGlyph(cell.ch) && cell.colour != shown.colour) return std::nullopt;
    out += GlyphUtf8(cell.ch);
  }
  return out;
}

std::optional<std::string> Horizontal(const TerminalCodes& codes, const ShownFrame& shown, int row, int from,
                                      int to) {
  if (from == to) return std::string();
  std::optional<std::string> best;
  if (to > from) {
    if (auto rewrite = Rewrite(shown, row, from, to)) KeepShorter(best, *rewrite);
    if (!codes.right.empty()) KeepShorter(best, codes.right[to - from]);
  }
  if (!codes.column.empty()) KeepShorter(best, codes.column[to]);
  return best;
}

void MoveCursor(const TerminalCodes& codes, ShownFrame& shown, int row, int column, std::string& out) {
  if (shown.row == row && shown.column == column) return;
  std::optional<std::string> best = std::string(codes.MoveTo(row, column));
  if (shown.row >= 0 && shown.column >= 0 && row >= shown.row) {
    std::vector<std::string> verticals;
    const int down = row - shown.row;
    if (down == 0) verticals.emplace_back();
    if (down > 0 && down <= 4 && !codes.down_one.empty()) {
      std::string steps;
      for (int i = 0; i < down; ++i) steps += codes.down_one;
      verticals.push_back(steps);
    }
    if (down > 0 && !codes.down.empty()) verticals.push_back(codes.down[down]);
    for (const auto& vertical : verticals) {
      if (auto h = Horizontal(codes, shown, row, shown.column, column)) KeepShorter(best, vertical + *h);
      if (!codes.carriage_return.empty() && shown.column != 0) {
        if (auto h = Horizontal(codes, shown, row, 0, column))
          KeepShorter(best, codes.carriage_return + vertical + *h);
      }
    }
  }
  out += *best;
  shown.row = row;
  shown.column = column;
}

}  // namespace

ShownFrame::ShownFrame() { Forget(); }

void ShownFrame::Forget() {
  for (auto& row : cells) row.fill(Cell{' ', kUnknown});
  row = column = -1;
  colour = kUnknown;
}

std::string ColourChange(const TerminalCodes& codes, std::uint8_t from, std::uint8_t to) {
  const std::string& full = codes.colour[to & 31];
  if (from == ShownFrame::kUnknown) return full;
  const auto was = codes.Split(from);
  const auto now = codes.Split(to);
  // Terminfo has no way to switch bold or blink off but the full reset.
  if ((was.bold && !now.bold) || (was.blink && !now.blink)) return full;
  std::string added;
  if (now.bold && !was.bold) added += codes.bold;
  if (now.blink && !was.blink) added += codes.blink;
  if (now.foreground != was.foreground) added += codes.foreground[now.foreground];
  return added.size() < full.size() ? added : full;
}

std::string EmitFrameDiff(const TerminalCodes& codes, ShownFrame& shown, const Screen& frame, int rows) {
  std::string out;
  for (int row = 0; row < rows; ++row) {
    // Most rows of a frame are as the terminal shows them: a known cell is
    // never kUnknown in the frame, so a row equal cell for cell is alike.
    if (std::memcmp(shown.cells[row].data(), frame.Row(row + 1).data(), sizeof shown.cells[row]) == 0)
      continue;
    for (int column = 0; column < Screen::kColumns; ++column) {
      const Cell& wanted = frame.At(column + 1, row + 1);
      Cell& cell = shown.cells[row][column];
      if (LooksAlike(cell, wanted)) {
        cell = wanted;  // looks the same; kept as the frame has it, so the row compares equal next time
        continue;
      }
      if (codes.last_cell_scrolls && row == rows - 1 && column == Screen::kColumns - 1) continue;
      MoveCursor(codes, shown, row, column, out);
      const bool colour_matters = !IsBlankGlyph(wanted.ch) || shown.colour == ShownFrame::kUnknown;
      if (colour_matters && shown.colour != wanted.colour) {
        out += ColourChange(codes, shown.colour, wanted.colour);
        shown.colour = wanted.colour;
      }
      out += GlyphUtf8(wanted.ch);
      cell = wanted;
      // At the right edge the cursor waits to wrap, or has wrapped: where it
      // stands depends on the terminal, so the next move is absolute.
      if (++shown.column == Screen::kColumns) shown.row = shown.column = -1;
    }
  }
  return out;
}

std::optional<std::string> EmitRegionScroll(const TerminalCodes& codes, ShownFrame& shown, int top,
                                            int bottom, int count, int rows) {
  const int lines = count > 0 ? count : -count;
  if (count == 0 || lines > bottom - top || top < 0 || bottom >= rows) return std::nullopt;
  std::string out;
  const std::string& one_line = count > 0 ? codes.scroll_forward : codes.scroll_reverse;
  if (codes.HasScrollRegion() && !one_line.empty()) {
    // A line forward at the region's bottom row moves it up; a line back at
    // its top row moves it down. Setting the region leaves the cursor
    // anywhere.
    out += codes.ScrollRegion(top, bottom);
    out += codes.MoveTo(count > 0 ? bottom : top, 0);
    for (int i = 0; i < lines; ++i) out += one_line;
    out += codes.ScrollRegion(0, rows - 1);
  } else if (!codes.delete_line.empty() && !codes.insert_line.empty()) {
    // Deleting lines pulls up everything below, inserting them pushes it
    // back: the rows below the run end where they were.
    const int gone = count > 0 ? top : bottom - lines + 1;
    const int opened = count > 0 ? bottom - lines + 1 : top;
    out += codes.MoveTo(gone, 0);
    for (int i = 0; i < lines; ++i) out += codes.delete_line;
    out += codes.MoveTo(opened, 0);
    for (int i = 0; i < lines; ++i) out += codes.insert_line;
  } else {
    return std::nullopt;
  }
  if (count > 0) {
    for (int row = top; row + lines <= bottom; ++row) shown.cells[row] = shown.cells[row + lines];
  } else {
    for (int row = bottom; row - lines >= top; --row) shown.cells[row] = shown.cells[row - lines];
  }
  const bool known_blank = codes.erases_in_colour && shown.colour != ShownFrame::kUnknown;
  const Cell opened_cell{' ', known_blank ? shown.colour : ShownFrame::kUnknown};
  const int first_opened = count > 0 ? bottom - lines + 1 : top;
  for (int row = first_opened; row < first_opened + lines; ++row) shown.cells[row].fill(opened_cell);
  shown.row = shown.column = -1;
  return out;
}

std::string EmitScrolledFrame(const TerminalCodes& codes, ShownFrame& shown, const Screen& frame, int rows,
                              std::optional<RowScroll> scroll) {
  ShownFrame plain = shown;
  std::string out = EmitFrameDiff(codes, plain, frame, rows);
  if (scroll) {
    ShownFrame scrolled = shown;
    if (auto moved = EmitRegionScroll(codes, scrolled, scroll->top, scroll->bottom, scroll->count, rows)) {
      *moved += EmitFrameDiff(codes, scrolled, frame, rows);
      if (moved->size() < out.size()) {
        shown = scrolled;
        return std::move(*moved);
      }
    }
  }
  shown = plain;
  return out;
}

std::string EmitFramePrint(const TerminalCodes& codes, const Screen& frame, bool full_row_wraps, int rows) {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    std::uint8_t colour = ShownFrame::kUnknown;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = frame.At(column, row);
      if ((colour == ShownFrame::kUnknown || !IsBlankGlyph(cell.ch)) && cell.colour != colour) {
        out += ColourChange(codes, colour, cell.colour);
        colour = cell.colour;
      }
      out += GlyphUtf8(cell.ch);
    }
    out += codes.reset;
    if (!full_row_wraps) out += "\r\n";
  }
  return out;
}

}  // namespace varnatek
