// The real console: the Screen shown on a Unix terminal through ncursesw, and
// the terminal's keys turned into the codes of the PC keyboard.
//
// The parts that need no terminal live here, header-only, so the tests reach
// them without linking ncurses: the code page 437 glyphs, the key decoder and
// the frame output (the difference between what the terminal shows and the
// Screen). terminal.cpp wires them to terminfo, the tty and the signals.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/console.h"
#include "screens/screen.h"

namespace varnatek {

// ---------------------------------------------------------------------------
// Code page 437

// The glyph of every byte a cell can hold. Bytes 1 to 31 and 127 are their
// glyphs (a control byte in a name is drawn, never sent to the terminal as a
// control code); byte 0 shows as a blank.
inline constexpr std::array<char32_t, 256> kCp437Glyphs = [] {
  std::array<char32_t, 256> glyphs{};
  constexpr char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int b = 0; b < 32; ++b) glyphs[b] = kLow[b];
  for (int b = 32; b < 127; ++b) glyphs[b] = static_cast<char32_t>(b);
  glyphs[127] = 0x2302;
  for (int b = 128; b < 256; ++b) glyphs[b] = kHigh[b - 128];
  return glyphs;
}();

// A glyph's UTF-8 bytes, kept beside the table so drawing a cell is a copy.
struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Utf8Glyph EncodeUtf8(char32_t c) {
  Utf8Glyph g;
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.size = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 2;
  } else if (c < 0x10000) {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 3;
  } else {
    g.bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 4;
  }
  return g;
}

inline constexpr std::array<Utf8Glyph, 256> kCp437Utf8 = [] {
  std::array<Utf8Glyph, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = EncodeUtf8(kCp437Glyphs[b]);
  return table;
}();

inline std::string_view GlyphUtf8(std::uint8_t byte) { return kCp437Utf8[byte].view(); }

// Cells that look alike whatever their colour: the background is always
// black, so a blank shows the same in every foreground colour.
constexpr bool IsBlankGlyph(std::uint8_t byte) { return byte == 0 || byte == ' ' || byte == 0xFF; }

// The byte a typed character becomes: ASCII as itself, the other characters
// of code page 437 as their byte 128 to 255. The glyphs of the control bytes
// (such as the arrow of byte 27) are not taken from the keyboard: typed, they
// would act as Esc, Enter or Backspace.
constexpr std::optional<std::uint8_t> Cp437FromTyped(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c < 0x80) return std::nullopt;
  for (int b = 128; b < 256; ++b) {
    if (kCp437Glyphs[b] == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Keys

// One key in the codes of the PC keyboard: a plain key's nonzero code, or an
// extended key's scan code.
struct DosKey {
  std::uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const DosKey&, const DosKey&) = default;
};

inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;

// The scan code of Alt with a key, 0 when that key has none: the letters by
// their place on the PC keyboard (Alt-Q 16 ... Alt-M 50), the digits 120 to
// 129, - 130 and = 131.
constexpr std::uint8_t AltScanCode(std::uint8_t key) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kRowStart[] = {16, 30, 44};
  if (key >= 'A' && key <= 'Z') key = static_cast<std::uint8_t>(key - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    const auto at = kRows[row].find(static_cast<char>(key));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowStart[row] + at);
  }
  if (key >= '1' && key <= '9') return static_cast<std::uint8_t>(120 + key - '1');
  if (key == '0') return 129;
  if (key == '-') return kScanAltMinus;
  if (key == '=') return kScanAltEquals;
  return 0;
}

struct KeySequence {
  std::string_view bytes;
  DosKey key;
};

constexpr DosKey Scan(std::uint8_t code) { return {code, true}; }

// What the common terminals send for the keys the program knows (xterm and
// its kin in both cursor-key modes, the VT220 editing keys, rxvt, the Linux
// console). The terminal's own terminfo strings are added to these.
inline constexpr KeySequence kKeySequences[] = {
    {"\x1b[A", Scan(kScanUp)},       {"\x1bOA", Scan(kScanUp)},       {"\x1b[B", Scan(kScanDown)},
    {"\x1bOB", Scan(kScanDown)},     {"\x1b[C", Scan(kScanRight)},    {"\x1bOC", Scan(kScanRight)},
    {"\x1b[D", Scan(kScanLeft)},     {"\x1bOD", Scan(kScanLeft)},     {"\x1b[H", Scan(kScanHome)},
    {"\x1bOH", Scan(kScanHome)},     {"\x1b[1~", Scan(kScanHome)},    {"\x1b[7~", Scan(kScanHome)},
    {"\x1b[F", Scan(kScanEnd)},      {"\x1bOF", Scan(kScanEnd)},      {"\x1b[4~", Scan(kScanEnd)},
    {"\x1b[8~", Scan(kScanEnd)},     {"\x1b[5~", Scan(kScanPgUp)},    {"\x1b[6~", Scan(kScanPgDn)},
    {"\x1b[2~", Scan(kScanInsert)},  {"\x1b[3~", Scan(kScanDelete)},  {"\x1bOP", Scan(kScanF1)},
    {"\x1bOQ", Scan(kScanF1 + 1)},   {"\x1bOR", Scan(kScanF1 + 2)},   {"\x1bOS", Scan(kScanF1 + 3)},
    {"\x1b[11~", Scan(kScanF1)},     {"\x1b[12~", Scan(kScanF1 + 1)}, {"\x1b[13~", Scan(kScanF1 + 2)},
    {"\x1b[14~", Scan(kScanF1 + 3)}, {"\x1b[15~", Scan(kScanF1 + 4)}, {"\x1b[17~", Scan(kScanF1 + 5)},
    {"\x1b[18~", Scan(kScanF1 + 6)}, {"\x1b[19~", Scan(kScanF1 + 7)}, {"\x1b[20~", Scan(kScanF1 + 8)},
    {"\x1b[21~", Scan(kScanF1 + 9)}, {"\x1b[23~", Scan(kScanF11)},    {"\x1b[24~", Scan(kScanF12)},
    {"\x1b[[A", Scan(kScanF1)},      {"\x1b[[B", Scan(kScanF1 + 1)},  {"\x1b[[C", Scan(kScanF1 + 2)},
    {"\x1b[[D", Scan(kScanF1 + 3)},  {"\x1b[[E", Scan(kScanF1 + 4)},  {"\x1b[Z", Scan(kScanShiftTab)},
    {"\x1bOM", DosKey{kEnter}},
};

// Turns the bytes a terminal sends into keys. An Esc may begin a longer
// sequence (a cursor key, or Alt with a key), so bytes that could still grow
// into one are held; when the terminal sends nothing more within the escape
// delay, Expire() settles them: a lone Esc is the Esc key.
//
// A sequence the table does not know is dropped whole, never read as an Esc
// and letters: an Esc would end the program.
class KeyDecoder {
 public:
  KeyDecoder() {
    for (const auto& s : kKeySequences) sequences_.push_back({std::string(s.bytes), s.key});
  }

  // A terminal's own string for a key; ignored unless it begins with Esc
  // (single bytes such as DEL for Backspace are decoded anyway).
  void AddSequence(std::string_view bytes, DosKey key) {
    if (bytes.size() < 2 || bytes[0] != '\x1b') return;
    for (const auto& s : sequences_) {
      if (s.bytes == bytes) return;
    }
    sequences_.push_back({std::string(bytes), key});
  }

  void Feed(std::string_view bytes) {
    held_.append(bytes);
    Decode();
  }

  // Held bytes that may be the start of a longer sequence.
  bool Waiting() const { return !held_.empty(); }

  // The escape delay ran out with bytes held.
  void Expire() {
    if (held_.size() == 1 && held_[0] == '\x1b') {
      keys_.push_back({kEsc, false});
    } else if (held_.size() == 2 && held_[0] == '\x1b') {
      // Alt with O or [ looks like the start of a cursor key until the delay.
      if (const auto scan = AltScanCode(static_cast<std::uint8_t>(held_[1]))) keys_.push_back(Scan(scan));
    }
    held_.clear();
  }

  std::optional<DosKey> Next() {
    if (keys_.empty()) return std::nullopt;
    const DosKey key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  struct Entry {
    std::string bytes;
    DosKey key;
  };

  void Decode() {
    while (!held_.empty()) {
      const auto first = static_cast<std::uint8_t>(held_[0]);
      const bool done = first == kEsc ? TakeEscape() : first >= 0x80 ? TakeUtf8() : TakePlain(first);
      if (!done) return;
    }
  }

  bool TakePlain(std::uint8_t byte) {
    held_.erase(0, 1);
    // 0 would read as the start of an extended key.
    if (byte == 0) return true;
    if (byte == '\n') byte = kEnter;
    if (byte == 0x7F) byte = kBackspace;
    keys_.push_back({byte, false});
    return true;
  }

  // false: the held bytes may still grow into a known sequence.
  bool TakeEscape() {
    std::size_t matched = 0;
    DosKey key;
    for (const auto& s : sequences_) {
      if (held_.size() < s.bytes.size()) {
        if (s.bytes.compare(0, held_.size(), held_) == 0) return false;
      } else if (s.bytes.size() > matched && held_.compare(0, s.bytes.size(), s.bytes) == 0) {
        matched = s.bytes.size();
        key = s.key;
      }
    }
    if (matched > 0) {
      keys_.push_back(key);
      held_.erase(0, matched);
      return true;
    }
    if (held_.size() < 2) return false;
    const auto second = static_cast<std::uint8_t>(held_[1]);
    if (second == '[') return DropControlSequence();
    if (second == 'O') {
      if (held_.size() < 3) return false;
      held_.erase(0, 3);
      return true;
    }
    if (second == kEsc) {
      keys_.push_back({kEsc, false});
      held_.erase(0, 1);
      return true;
    }
    if (second == kCtrlC || second >= 0x80) {
      // Ctrl-C keeps its meaning after an Esc; a non-ASCII character is typed as itself.
      held_.erase(0, 1);
      return true;
    }
    if (const auto scan = AltScanCode(second)) keys_.push_back(Scan(scan));
    held_.erase(0, 2);
    return true;
  }

  // Esc [ parameters intermediates final, or the Linux console's Esc [ [ letter.
  bool DropControlSequence() {
    if (held_.size() > 2 && held_[2] == '[') {
      if (held_.size() < 4) return false;
      held_.erase(0, 4);
      return true;
    }
    for (std::size_t i = 2; i < held_.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(held_[i]);
      if (c >= 0x40 && c <= 0x7E) {
        held_.erase(0, i + 1);
        return true;
      }
      if (c < 0x20 || c > 0x3F) {
        held_.erase(0, i);  // broken off: the byte starts something new
        return true;
      }
    }
    return false;
  }

  bool TakeUtf8() {
    const auto lead = static_cast<std::uint8_t>(held_[0]);
    const std::size_t size = lead >= 0xF0 && lead <= 0xF4  ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
    if (size == 0) {
      held_.erase(0, 1);
      return true;
    }
    char32_t c = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
      if (i >= held_.size()) return false;
      const auto next = static_cast<std::uint8_t>(held_[i]);
      if ((next & 0xC0) != 0x80) {
        held_.erase(0, 1);
        return true;
      }
      c = (c << 6) | (next & 0x3F);
    }
    held_.erase(0, size);
    const bool well_formed = (size == 2 || (size == 3 && c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) ||
                              (size == 4 && c >= 0x10000 && c <= 0x10FFFF));
    if (!well_formed) return true;
    if (const auto byte = Cp437FromTyped(c)) keys_.push_back({*byte, false});
    return true;
  }

  std::vector<Entry> sequences_;
  std::string held_;
  std::deque<DosKey> keys_;
};

// ---------------------------------------------------------------------------
// Frame output

// The strings one terminal understands, as terminfo gives them. Positions are
// 0-based. An empty string or function means the terminal lacks the feature.
struct TerminalCodes {
  std::function<std::string(int row, int column)> move_to;  // always present
  std::function<std::string(int count)> right;
  std::function<std::string(int column)> column;
  std::function<std::string(int count)> down;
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
  // The terminal is exactly 80x50 and wraps without the newline glitch:
  // writing its bottom-right cell would scroll the whole screen.
  bool last_cell_scrolls = false;

  struct Attributes {
    int foreground;
    bool bold;
    bool blink;
  };
  Attributes Split(std::uint8_t pc_colour) const {
    const int fg = pc_colour & 15;
    if (bold_for_bright) return {fg & 7, (fg & 8) != 0, (pc_colour & kBlink) != 0};
    return {fg, false, (pc_colour & kBlink) != 0};
  }
};

// What the terminal shows of the 80x50 screen, as far as the program knows.
struct ShownFrame {
  static constexpr std::uint8_t kUnknown = 0xFF;  // a cell's colour, or the colour in effect

  ShownFrame() { Forget(); }
  void Forget() {
    for (auto& row : cells) row.fill(Cell{' ', kUnknown});
    row = column = -1;
    colour = kUnknown;
  }

  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells;
  int row = -1;  // the cursor; -1 when not known
  int column = -1;
  std::uint8_t colour = kUnknown;
};

namespace frame_output {

inline bool LooksAlike(const Cell& shown, const Cell& wanted) {
  if (shown.colour == ShownFrame::kUnknown) return false;
  if (IsBlankGlyph(shown.ch) && IsBlankGlyph(wanted.ch)) return true;
  return shown.ch == wanted.ch && shown.colour == wanted.colour;
}

inline void KeepShorter(std::optional<std::string>& best, std::string candidate) {
  if (!best || candidate.size() < best->size()) best = std::move(candidate);
}

// Writing the cells again moves the cursor too, and is often the shortest
// move over a gap of a few cells: possible where the terminal is known to show
// them in the colour in effect (or as blanks, which have no colour of their own).
inline std::optional<std::string> Rewrite(const ShownFrame& shown, int row, int from, int to) {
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

inline std::optional<std::string> Horizontal(const TerminalCodes& codes, const ShownFrame& shown, int row,
                                             int from, int to) {
  if (from == to) return std::string();
  std::optional<std::string> best;
  if (to > from) {
    if (auto rewrite = Rewrite(shown, row, from, to)) KeepShorter(best, *rewrite);
    if (codes.right) KeepShorter(best, codes.right(to - from));
  }
  if (codes.column) KeepShorter(best, codes.column(to));
  return best;
}

inline void MoveCursor(const TerminalCodes& codes, ShownFrame& shown, int row, int column, std::string& out) {
  if (shown.row == row && shown.column == column) return;
  std::optional<std::string> best = codes.move_to(row, column);
  if (shown.row >= 0 && shown.column >= 0 && row >= shown.row) {
    std::vector<std::string> verticals;
    const int down = row - shown.row;
    if (down == 0) verticals.emplace_back();
    if (down > 0 && down <= 4 && !codes.down_one.empty()) {
      std::string steps;
      for (int i = 0; i < down; ++i) steps += codes.down_one;
      verticals.push_back(steps);
    }
    if (down > 0 && codes.down) verticals.push_back(codes.down(down));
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

}  // namespace frame_output

// The shortest change of colour from one in effect (kUnknown: not known) to another.
inline std::string ColourChange(const TerminalCodes& codes, std::uint8_t from, std::uint8_t to) {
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

// The bytes that bring the terminal from what it shows to the frame, and the
// record of what it then shows. Only cells that look different are written,
// each run reached by the shortest cursor move the terminal offers.
inline std::string EmitFrameDiff(const TerminalCodes& codes, ShownFrame& shown, const Screen& frame) {
  std::string out;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column) {
      const Cell& wanted = frame.At(column + 1, row + 1);
      Cell& cell = shown.cells[row][column];
      if (frame_output::LooksAlike(cell, wanted)) continue;
      if (codes.last_cell_scrolls && row == Screen::kRows - 1 && column == Screen::kColumns - 1) continue;
      frame_output::MoveCursor(codes, shown, row, column, out);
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

// The frame as plain lines with their colours, for printing after the
// terminal has left full-screen mode, so the last screen stays in view.
// full_row_wraps: the terminal moves to the next line by itself after a full
// 80-column row.
inline std::string EmitFramePrint(const TerminalCodes& codes, const Screen& frame, bool full_row_wraps) {
  std::string out;
  for (int row = 1; row <= Screen::kRows; ++row) {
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

// ---------------------------------------------------------------------------
// The terminal

// The console on the terminal of standard input and output. Keys are read
// raw: Ctrl-C is a key (it ends the program), and SIGINT, SIGTERM, SIGHUP and
// the end of input end it the same way, with the terminal restored and
// nothing written. A terminal smaller than 80x50 shows a notice instead of
// the screen until it is enlarged.
class Terminal : public Console {
 public:
  // Sets up the terminal, or returns nullptr with one line that says why it
  // cannot serve (unknown or unsuitable terminal type).
  static std::unique_ptr<Terminal> Open(std::string& error);
  ~Terminal() override;

  Screen& screen() override;
  std::uint8_t ReadKey() override;

  // Gives the terminal back as it was: modes, cursor, normal screen. After
  // Leave the last screen stays in view; after Restore it is gone.
  void Leave();
  void Restore();

  struct Impl;

 private:
  explicit Terminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnatek
