// Text placement on the screen grid.
#include "terminal/screen.h"

#include <algorithm>

#include "files/cp437.h"

namespace varnatek {

// Keeps the grid of cells that drawing writes to, and answers what the grid holds. PrintAt clamps
// the position and cuts the text at the right edge, so column 78 leaves room for 3 characters.
// Clear resets the cells and the view needs but not the colour in effect, while needs() works out
// the last content row afresh on each call.
void Screen::PrintAt(int column, int row, std::string_view text) {
  column = std::clamp(column, 1, kColumns);
  row = std::clamp(row, 1, kRows);
  const std::size_t room = static_cast<std::size_t>(kColumns - column + 1);
  const std::size_t count = std::min(text.size(), room);
  // The colour in a local: the cells' bytes could otherwise alias it, and it
  // would be read again for every cell.
  const std::uint8_t colour = colour_;
  Cell* cell = &cells_[row - 1][column - 1];
  for (std::size_t i = 0; i < count; ++i) cell[i] = Cell{static_cast<std::uint8_t>(text[i]), colour};
}

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
  needs_ = ViewNeeds{};
}

void Screen::PinRows(std::initializer_list<RowRange> rows) {
  // Emptied first, so that a shorter list leaves no old ranges behind; ranges past the fourth are
  // ignored.
  needs_.pinned = {};
  std::size_t k = 0;
  for (const RowRange& range : rows) {
    if (k == needs_.pinned.size()) break;
    needs_.pinned[k++] = range;
  }
}

ViewNeeds Screen::needs() const {
  ViewNeeds needs = needs_;
  needs.last_content_row = 0;
  for (int row = kRows; row >= 1 && needs.last_content_row == 0; --row)
    for (const Cell& cell : cells_[row - 1])
      if (!IsBlankGlyph(cell.ch)) {
        needs.last_content_row = row;
        break;
      }
  return needs;
}

// FNV-1a over the kind and the bytes.
std::uint32_t ContentName(std::string_view kind, std::span<const std::uint8_t> what) {
  std::uint32_t hash = 2166136261u;
  const auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
  for (const char c : kind) add(static_cast<std::uint8_t>(c));
  // The zero marks where the kind ends, so that kind ab with byte c differs from kind a with bytes
  // bc.
  add(0);
  for (const std::uint8_t byte : what) add(byte);
  // 0 is kept for a screen without a name.
  return hash == 0 ? 1 : hash;
}

std::string Screen::RowText(int row) const { return TextAt(1, row, kColumns); }

std::string Screen::TextAt(int column, int row, int count) const {
  std::string text;
  for (int c = column; c < column + count && c <= kColumns; ++c)
    text.push_back(static_cast<char>(At(c, row).ch));
  return text;
}

}  // namespace varnatek
