// The 80x50 text screen the program draws into: a CP437 byte and a colour in
// each cell, the colour in effect, and the cursor shape. Only the terminal
// layer turns it into output.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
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

// A run of rows, 1-based and both ends included; empty when first is 0.
struct RowRange {
  int first = 0;
  int last = 0;
  bool empty() const { return first == 0; }
  bool Holds(int row) const { return !empty() && row >= first && row <= last; }
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

// What a screen needs in view where the terminal has fewer rows than the
// screen: the terminal layer then shows a window of its own height onto the
// screen, and keeps these in it. A cleared screen needs nothing.
struct ViewNeeds {
  static constexpr int kMaxPinned = 4;
  // Rows shown wherever the window stands, most important first: where the
  // terminal cannot show them all beside the focus, the last go first.
  std::array<RowRange, kMaxPinned> pinned{};
  // The rows the user works on: always in view, the window moving as little
  // as it can to keep them there.
  RowRange focus;
  // The rows around the focus that tell where it goes next (the rows past a
  // cursor, as an editor's scroll margin): kept in view as the focus is,
  // where the window has room for them beside it.
  RowRange context;
  // What the screen shows, as the screen names it (ContentName; 0 for a
  // screen that gives no name). A frame whose name differs from the last
  // frame's is shown from the top of the screen: a ranking opened, or of
  // another level, preset or order, starts at its first place.
  std::uint32_t content = 0;
  // The last row that holds anything (0 for a blank screen): the window
  // never scrolls past it. Counted by the screen itself.
  int last_content_row = 0;
  friend bool operator==(const ViewNeeds&, const ViewNeeds&) = default;
};

// A name for what a screen shows (ViewNeeds::content): the kind of screen
// and the bytes that tell one of its contents from another. Never 0.
std::uint32_t ContentName(std::string_view kind, std::span<const std::uint8_t> what = {});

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
  // Blanks every cell and forgets what the screen needed in view.
  void Clear();

  // What the screen needs in view (see ViewNeeds). Each drawing of a screen
  // says it afresh; a modal screen drawn over another changes the focus and
  // keeps the pinned rows beneath it.
  void PinRows(std::initializer_list<RowRange> rows);
  void SetFocus(RowRange rows) { needs_.focus = rows; }
  void SetContext(RowRange rows) { needs_.context = rows; }
  void NameContent(std::uint32_t name) { needs_.content = name; }
  ViewNeeds needs() const;

  // Flag 1 hides the text cursor; any other value gives it its normal shape.
  void SetCursorHidden(std::uint8_t flag) { cursor_hidden_ = flag == 1; }
  bool cursor_hidden() const { return cursor_hidden_; }

  // 1-based, as PrintAt.
  const Cell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The cells of one row (1-based).
  const std::array<Cell, kColumns>& Row(int row) const { return cells_[row - 1]; }
  // Sets one row (1-based) to a row of another screen.
  void CopyRow(int row, const Screen& from, int from_row) { cells_[row - 1] = from.Row(from_row); }
  // The characters of one row (1-based), trailing blanks kept: for tests and dumps.
  std::string RowText(int row) const;
  // Characters from column for count cells of a row.
  std::string TextAt(int column, int row, int count) const;

  friend bool operator==(const Screen& a, const Screen& b) { return a.cells_ == b.cells_; }

 private:
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  std::uint8_t colour_ = kLightGrey;
  bool cursor_hidden_ = false;
  ViewNeeds needs_;
};

}  // namespace varnatek
