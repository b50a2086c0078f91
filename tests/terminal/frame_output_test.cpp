// The frame output: only what differs from what the terminal shows goes out,
// by the shortest moves and colour changes the terminal offers.
#include "terminal/frame_output.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace varnatek {
namespace {

// An xterm-like terminal, as terminfo describes it (positions 1-based on the wire).
TerminalCodes AnsiCodes(bool sixteen_colours = true) {
  TerminalCodes codes;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column)
      codes.moves.Add("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  }
  for (int n = 0; n <= Screen::kColumns; ++n) {
    codes.right.push_back("\x1b[" + std::to_string(n) + "C");
    codes.column.push_back("\x1b[" + std::to_string(n + 1) + "G");
  }
  for (int n = 0; n <= Screen::kRows; ++n) codes.down.push_back("\x1b[" + std::to_string(n) + "B");
  codes.carriage_return = "\r";
  codes.down_one = "\n";
  codes.bold = "\x1b[1m";
  codes.blink = "\x1b[5m";
  codes.reset = "\x1b[m";
  codes.bold_for_bright = !sixteen_colours;
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int fg = 0; fg < 16; ++fg) {
    const int ansi = kAnsi[fg & 7];
    codes.foreground[fg] = sixteen_colours ? "\x1b[" + std::to_string((fg & 8 ? 90 : 30) + ansi) + "m"
                                           : "\x1b[" + std::to_string(30 + ansi) + "m";
  }
  for (int colour = 0; colour < 32; ++colour) {
    const auto a = codes.Split(static_cast<std::uint8_t>(colour));
    codes.colour[colour] = "\x1b[m" + std::string(a.bold ? codes.bold : "") + (a.blink ? codes.blink : "") +
                           codes.foreground[a.foreground] + "\x1b[40m";
  }
  return codes;
}

// A terminal that already shows `frame`, with the cursor where the last write left it.
struct Shown {
  explicit Shown(const Screen& frame, TerminalCodes c = AnsiCodes()) : codes(std::move(c)) {
    EmitFrameDiff(codes, shown, frame);
  }
  std::string Show(const Screen& frame) { return EmitFrameDiff(codes, shown, frame); }
  TerminalCodes codes;
  ShownFrame shown;
};

Screen WithText(int column, int row, std::uint8_t colour, std::string_view text, Screen screen = {}) {
  screen.SetColour(colour);
  screen.PrintAt(column, row, text);
  return screen;
}

TEST(FrameDiff, AnUnchangedFrameSendsNothing) {
  const Screen frame = WithText(3, 4, kYellow, "Player 1");
  Shown terminal(frame);
  EXPECT_EQ(terminal.Show(frame), "");
}

TEST(FrameDiff, OneChangedCellIsOneMoveOneColourOneGlyph) {
  Shown terminal{Screen{}};
  EXPECT_EQ(terminal.Show(WithText(21, 11, kYellow, "A")), "\x1b[11;21H\x1b[93mA");
}

TEST(FrameDiff, ShortGapsAreWrittenOverLongOnesSkipped) {
  Screen frame = WithText(10, 5, kYellow, "X");
  Shown terminal(frame);
  frame = WithText(10, 5, kYellow, "Y  Z", frame);  // two blanks between: rewriting them is shortest
  frame = WithText(40, 5, kYellow, "W", frame);     // far on: a move
  EXPECT_EQ(terminal.Show(frame), "\x1b[5;10HY  Z\x1b[26CW");
}

// A gap cell of another colour is passed by a move: written again in the
// colour in effect, it would show the wrong colour.
TEST(FrameDiff, AGapOfAnotherColourIsMovedOverNotRewritten) {
  Screen frame = WithText(11, 5, kGreen, "x", WithText(10, 5, kYellow, "A B"));
  Shown terminal(frame);
  frame = WithText(10, 5, kYellow, "C", frame);
  frame = WithText(12, 5, kYellow, "D", frame);
  EXPECT_EQ(terminal.Show(frame), "\x1b[5;10HC\x1b[1CD");
  EXPECT_EQ(terminal.shown.cells[4][10], (Cell{'x', kGreen}));
}

TEST(FrameDiff, TheNextRowIsReachedByReturnAndLineFeed) {
  Screen frame;
  Shown terminal(frame);
  frame = WithText(5, 7, kBrightWhite, "ab", frame);
  frame = WithText(1, 8, kBrightWhite, "c", frame);
  EXPECT_EQ(terminal.Show(frame), "\x1b[7;5H\x1b[97mab\r\nc");
}

TEST(FrameDiff, BlanksDifferingOnlyInColourLookAlike) {
  Shown terminal{WithText(1, 1, kYellow, "   ")};
  EXPECT_EQ(terminal.Show(WithText(1, 1, kGreen, "   ")), "");
  // The blank between is passed by writing it again in the colour in effect.
  EXPECT_EQ(terminal.Show(WithText(1, 1, kGreen, "x y")), "\x1b[1;1H\x1b[32mx y");
}

TEST(FrameDiff, ColourChangesTakeTheShortestForm) {
  const TerminalCodes sixteen = AnsiCodes();
  EXPECT_EQ(ColourChange(sixteen, ShownFrame::kUnknown, kYellow), "\x1b[m\x1b[93m\x1b[40m");
  EXPECT_EQ(ColourChange(sixteen, kBrightWhite, kYellow), "\x1b[93m");
  EXPECT_EQ(ColourChange(sixteen, kBrightWhite, kBlinkingBrightWhite), "\x1b[5m");
  EXPECT_EQ(ColourChange(sixteen, kBlinkingBrightWhite, kBrightWhite), "\x1b[m\x1b[97m\x1b[40m");
  const TerminalCodes eight = AnsiCodes(false);  // the bright half is bold
  EXPECT_EQ(ColourChange(eight, kGreen, kLightGreen), "\x1b[1m");
  EXPECT_EQ(ColourChange(eight, kLightGreen, kYellow), "\x1b[33m");
  EXPECT_EQ(ColourChange(eight, kYellow, kCyan), "\x1b[m\x1b[36m\x1b[40m");
}

TEST(FrameDiff, AfterTheLastColumnTheNextMoveIsAbsolute) {
  Shown terminal{Screen{}};
  // At the right edge the cursor waits to wrap on some terminals and has
  // wrapped on others: a relative move from there lands wrongly on one of them.
  EXPECT_EQ(terminal.Show(WithText(80, 3, kYellow, "a", WithText(1, 4, kYellow, "b"))),
            "\x1b[3;80H\x1b[93ma\x1b[4;1Hb");
}

TEST(FrameDiff, TheBottomRightCellIsLeftAloneWhereWritingItScrolls) {
  TerminalCodes codes = AnsiCodes();
  codes.last_cell_scrolls = true;
  Shown terminal(Screen{}, codes);  // leaves the cursor in the last cell
  EXPECT_EQ(terminal.Show(WithText(79, 50, kYellow, "ab")), "\x1b[79G\x1b[93ma");
}

// The output less its CSI sequences and line ends: what is left is drawn text.
std::string WithoutControlSequences(std::string_view out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.substr(i, 2) == "\x1b[") {
      i += 2;
      while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
    } else if (out.substr(i, 2) == "\r\n") {
      ++i;
    } else {
      text.push_back(out[i]);
    }
  }
  return text;
}

TEST(FrameDiff, ControlBytesGoOutAsGlyphs) {
  Screen frame;
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  for (int row = 0; row < 4; ++row)
    frame.PrintAt(1, row + 1, std::string_view(every_byte).substr(row * 64, 64));
  ShownFrame shown;
  const std::string out = EmitFrameDiff(AnsiCodes(), shown, frame);
  const std::string text = WithoutControlSequences(out);
  for (const char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << int(c);
  EXPECT_NE(text.find("☺☻♥"), std::string::npos);
  EXPECT_NE(text.find("←∟↔▲▼ !\"#"), std::string::npos);
}

TEST(FramePrint, EveryRowOnALineOfItsOwnWithItsColours) {
  const Screen frame = WithText(3, 2, kYellow, "Player 1");
  const std::string out = EmitFramePrint(AnsiCodes(), frame, false);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = out.find("\x1b[m\r\n", at)) != std::string::npos; at += 5) ++lines;
  EXPECT_EQ(lines, 50u);
  EXPECT_NE(out.find("\r\n\x1b[m\x1b[37m\x1b[40m  \x1b[93mPlayer 1"), std::string::npos);
  // A terminal that wraps after 80 columns by itself gets no line ends.
  EXPECT_EQ(EmitFramePrint(AnsiCodes(), frame, true).find('\n'), std::string::npos);
}

// Scrolling rows of a window: the terminal's own scroll, and what it then shows.
TerminalCodes ScrollingCodes(bool scroll_region) {
  TerminalCodes codes = AnsiCodes();
  codes.erases_in_colour = true;
  if (scroll_region) {
    for (int top = 0; top < Screen::kRows; ++top) {
      for (int bottom = 0; bottom < Screen::kRows; ++bottom)
        codes.scroll_regions.Add("\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r");
    }
    codes.scroll_forward = "\n";
    codes.scroll_reverse = "\x1bM";
  }
  codes.delete_line = "\x1b[M";
  codes.insert_line = "\x1b[L";
  return codes;
}

// A 24-row terminal showing "row N" on each row N.
ShownFrame NumberedRows(const TerminalCodes& codes) {
  Screen frame;
  frame.SetColour(kBrightWhite);
  for (int row = 1; row <= 24; ++row) frame.PrintAt(1, row, "row " + std::to_string(row));
  ShownFrame shown;
  EmitFrameDiff(codes, shown, frame, 24);
  return shown;
}

std::string RowOf(const ShownFrame& shown, int row) {
  std::string text;
  for (const Cell& cell : shown.cells[row]) text.push_back(static_cast<char>(cell.ch));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(RegionScroll, TheScrollRegionMovesOnlyItsRows) {
  const TerminalCodes codes = ScrollingCodes(true);
  ShownFrame shown = NumberedRows(codes);
  // Rows 3 to 20 up by one: the region, a line forward at its bottom, and
  // the whole terminal as the region again.
  EXPECT_EQ(EmitRegionScroll(codes, shown, 2, 19, 1, 24), "\x1b[3;20r\x1b[20;1H\n\x1b[1;24r");
  EXPECT_EQ(RowOf(shown, 1), "row 2");
  EXPECT_EQ(RowOf(shown, 2), "row 4");
  EXPECT_EQ(RowOf(shown, 18), "row 20");
  EXPECT_EQ(RowOf(shown, 19), "");  // opened blank, in the known background
  EXPECT_EQ(shown.cells[19][0].colour, kBrightWhite);
  EXPECT_EQ(RowOf(shown, 20), "row 21");
  EXPECT_EQ(shown.row, -1);  // setting the region leaves the cursor anywhere
  // And down by two: lines back at its top.
  EXPECT_EQ(EmitRegionScroll(codes, shown, 2, 19, -2, 24), "\x1b[3;20r\x1b[3;1H\x1bM\x1bM\x1b[1;24r");
  EXPECT_EQ(RowOf(shown, 4), "row 4");
  EXPECT_EQ(RowOf(shown, 2), "");
}

TEST(RegionScroll, WithoutARegionLinesAreDeletedAndInserted) {
  TerminalCodes codes = ScrollingCodes(false);
  codes.erases_in_colour = false;
  ShownFrame shown = NumberedRows(codes);
  EXPECT_EQ(EmitRegionScroll(codes, shown, 2, 19, 1, 24), "\x1b[3;1H\x1b[M\x1b[20;1H\x1b[L");
  EXPECT_EQ(RowOf(shown, 2), "row 4");
  EXPECT_EQ(RowOf(shown, 20), "row 21");
  // Without bce the opened row's background is the terminal's: not known.
  EXPECT_EQ(shown.cells[19][0].colour, ShownFrame::kUnknown);
  EXPECT_EQ(EmitRegionScroll(codes, shown, 2, 19, -1, 24), "\x1b[20;1H\x1b[M\x1b[3;1H\x1b[L");
  EXPECT_EQ(RowOf(shown, 3), "row 4");
  // A terminal with neither, and a scroll of the whole run or more: nothing.
  codes.delete_line.clear();
  EXPECT_EQ(EmitRegionScroll(codes, shown, 2, 19, 1, 24), std::nullopt);
  EXPECT_EQ(EmitRegionScroll(ScrollingCodes(true), shown, 2, 19, 18, 24), std::nullopt);
}

TEST(RegionScroll, AScrolledFrameSendsTheScrollAndTheNewRowWhereThatIsShorter) {
  const TerminalCodes codes = ScrollingCodes(true);
  ShownFrame shown = NumberedRows(codes);
  Screen frame;
  frame.SetColour(kBrightWhite);
  for (int row = 1; row <= 24; ++row) {
    const int shows = row >= 3 && row <= 20 ? row + 1 : row;
    frame.PrintAt(1, row, "row " + std::to_string(shows));
  }
  ShownFrame plain = shown;
  const std::string diff = EmitFrameDiff(codes, plain, frame, 24);
  const std::string out = EmitScrolledFrame(codes, shown, frame, 24, RowScroll{2, 19, 1});
  EXPECT_EQ(out, "\x1b[3;20r\x1b[20;1H\n\x1b[1;24r\x1b[20;1Hrow 21");
  EXPECT_LT(out.size(), diff.size());
  for (int row = 0; row < 24; ++row) EXPECT_EQ(shown.cells[row], plain.cells[row]) << row;
  // Where the scroll gains nothing, the plain difference goes.
  ShownFrame again = shown;
  EXPECT_EQ(EmitScrolledFrame(codes, shown, frame, 24, RowScroll{2, 19, -1}), "");
  EXPECT_EQ(EmitScrolledFrame(codes, again, Screen{}, 24, RowScroll{2, 19, 1}).find("\x1b[3;20r"),
            std::string::npos);
}

}  // namespace
}  // namespace varnatek
