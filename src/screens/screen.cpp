// Text placement on the screen grid.
#include "screens/screen.h"

#include <algorithm>

namespace varnatek {

void Screen::PrintAt(int column, int row, std::string_view text) {
  // A start outside the grid moves to the nearest edge cell without dropping characters: column -3
  // prints the whole text from column 1.
  column = std::clamp(column, 1, kColumns);
  row = std::clamp(row, 1, kRows);
  auto& cells = cells_[row - 1];
  for (unsigned char ch : text) {
    // Text past the right edge is dropped, not wrapped.
    if (column > kColumns) break;
    cells[column - 1] = Cell{ch, colour_};
    ++column;
  }
}

void Screen::Clear() {
  // Only the cells are reset; colour_ stays for the next PrintAt.
  for (auto& row : cells_) row.fill(Cell{});
}

std::string Screen::RowText(int row) const { return TextAt(1, row, kColumns); }

std::string Screen::TextAt(int column, int row, int count) const {
  std::string text;
  for (int c = column; c < column + count && c <= kColumns; ++c)
    text.push_back(static_cast<char>(At(c, row).ch));
  return text;
}

}  // namespace varnatek
