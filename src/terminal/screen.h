// The 80x50 text screen the program draws into: a CP437 byte and a colour in
// each cell, the colour in effect, and the cursor shape. Only the terminal
// layer turns it into output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnatek {

// The PC text palette; 16 added to a colour makes it blink.
enum Colour : std::uint8_t {
  kBlack = 0,
  kGreen = 2,
  kCyan = 3,
  kLightGrey = 7,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14,
  kBrightWhite = 15,
  kBlink = 16,
  kBlinkingBrightWhite = 31,
};

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t colour = kLightGrey;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 50;

  // Writes text from the 1-based column and row in the colour in effect. A
  // position outside the screen is moved to the nearest edge; what would run
  // past column 80 is dropped.
  void PrintAt(int column, int row, std::string_view text);
  void SetColour(std::uint8_t colour) { colour_ = colour & 31; }
  std::uint8_t colour() const { return colour_; }
  void Clear();

  // Flag 1 hides the text cursor; any other value gives it its normal shape.
  void SetCursorHidden(std::uint8_t flag) { cursor_hidden_ = flag == 1; }
  bool cursor_hidden() const { return cursor_hidden_; }

  // 1-based, as PrintAt.
  const Cell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The cells of one row (1-based).
  const std::array<Cell, kColumns>& Row(int row) const { return cells_[row - 1]; }
  // The characters of one row (1-based), trailing blanks kept: for tests and dumps.
  std::string RowText(int row) const;
  // Characters from column for count cells of a row.
  std::string TextAt(int column, int row, int count) const;

  friend bool operator==(const Screen& a, const Screen& b) { return a.cells_ == b.cells_; }

 private:
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  std::uint8_t colour_ = kLightGrey;
  bool cursor_hidden_ = false;
};

}  // namespace varnatek
