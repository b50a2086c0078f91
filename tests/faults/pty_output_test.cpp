// Names holding every byte from 1 to 255, shown by the real program on a pty:
// a name's bytes reach the terminal only as their code page 437 glyphs, so no
// control byte of a name ever acts on the terminal. All the program writes is
// the terminal's own control sequences and UTF-8 text.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "book/book.h"
#include "book/store_file.h"
#include "files/cp437.h"
#include "support/pty_driver.h"
#include "support/temp_dir.h"
#include "terminal/screen.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

using namespace std::chrono_literals;
using testing::HexBytes;
using testing::PtyDriver;
using testing::TempDir;

constexpr char kEscape = '\x1b';
constexpr std::string_view kRightArrow = "\x1bOC";  // xterm's in keypad mode

// The byte at place i of name p: 1 to 255 over and over, fifteen to a name,
// so that every run of seventeen names holds each byte once. A control byte
// is followed by the next ones: Esc (27) always by 28, 29 and 30 inside its
// name, so an Esc that leaked would begin no sequence a terminal takes
// quietly and the check below would find it.
std::uint8_t NameByte(int p, int i) { return static_cast<std::uint8_t>((kNameMaxLength * p + i) % 255 + 1); }

// Every player has a time on the first level, so the ranking lists all 100.
Book EveryByteBook() {
  Book book = MakeDefaultBook();
  for (int p = 0; p < kPlayerCount; ++p) {
    std::string name;
    for (int i = 0; i < kNameMaxLength; ++i) name.push_back(static_cast<char>(NameByte(p, i)));
    SetName(book.PlayerNames[p], name);
    book.TimeTable[p][0] = 1000u + 7u * p;
  }
  return book;
}

bool OneOf(std::string_view set, unsigned c) {
  return c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// One piece of the output as a terminal takes it: an escape sequence, or one
// character of text. fault says which rule it breaks, if any: an Esc only
// begins a control sequence (Esc [ parameters intermediates final), an
// operating system command (Esc ] ... ended by BEL or Esc \), a character
// set designation (Esc ( B and the like) or one of the two-byte forms of the
// keypad and cursor saving (Esc = > 7 8); outside them there is no C0 control
// but CR, LF and BS, no DEL, and the rest is well-formed UTF-8 without C1
// controls (U+0080 to U+009F).
struct Piece {
  std::size_t size = 1;
  bool text = false;
  const char* fault = nullptr;
};

Piece NextPiece(std::string_view out, std::size_t i) {
  const auto byte = [out](std::size_t at) {
    return at < out.size() ? static_cast<unsigned char>(out[at]) : 0u;
  };
  const unsigned char b = byte(i);
  if (b == kEscape) {
    const unsigned char kind = byte(i + 1);
    std::size_t end = i + 2;
    if (kind == '[') {
      while (byte(end) >= 0x30 && byte(end) <= 0x3F) ++end;
      while (byte(end) >= 0x20 && byte(end) <= 0x2F) ++end;
      if (byte(end) < 0x40 || byte(end) > 0x7E) return {.fault = "an unfinished control sequence"};
      return {.size = end + 1 - i};
    }
    if (kind == ']') {
      while (byte(end) >= 0x20 && byte(end) != 0x7F) ++end;
      if (byte(end) == 0x07) return {.size = end + 1 - i};
      if (byte(end) == kEscape && byte(end + 1) == '\\') return {.size = end + 2 - i};
      return {.fault = "an unfinished operating system command"};
    }
    if (OneOf("()", kind) && OneOf("0AB", byte(i + 2))) return {.size = 3};
    if (OneOf("=>78", kind)) return {.size = 2};
    return {.fault = "an Esc that begins no known sequence"};
  }
  if (b == 0x7F) return {.fault = "a DEL byte"};
  if (b < 0x20) return {.text = true, .fault = OneOf("\r\n\b", b) ? nullptr : "a control byte"};
  if (b < 0x80) return {.text = true};

  // The shortest form only, no surrogates, nothing above U+10FFFF.
  std::size_t size = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    size = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    size = 3;
    c = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    size = 4;
    c = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {.fault = "a byte that begins no UTF-8 character"};
  }
  for (std::size_t k = 1; k < size; ++k) {
    const unsigned char next = byte(i + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
      return {.fault = "a broken UTF-8 character"};
    c = (c << 6) | (next & 0x3F);
  }
  if (c >= 0x80 && c <= 0x9F) return {.size = size, .fault = "a C1 control"};
  return {.size = size, .text = true};
}

// The first few faults of the output, each with the bytes around it; empty
// when it keeps the rules. The text outside the escape sequences goes into
// text; a fault is passed over, so the text after it is read as well.
std::string CheckOutput(std::string_view out, std::string& text) {
  constexpr int kFaultsShown = 5;
  std::string faults;
  int count = 0;
  for (std::size_t i = 0; i < out.size();) {
    const Piece piece = NextPiece(out, i);
    if (piece.fault != nullptr && count++ < kFaultsShown) {
      const std::size_t from = i < 16 ? 0 : i - 16;
      faults += std::string(piece.fault) + " at byte " + std::to_string(i) + " of " +
                std::to_string(out.size()) + ":" + HexBytes(out.substr(from, i - from)) + " [" +
                HexBytes(out.substr(i, 16)) + " ]\n";
    }
    if (piece.fault == nullptr && piece.text) text.append(out.substr(i, piece.size));
    i += piece.size;
  }
  if (count > kFaultsShown) faults += "and " + std::to_string(count - kFaultsShown) + " more\n";
  return faults;
}

TEST(PtyOutput, NamesOfEveryByteReachTheTerminalOnlyAsGlyphs) {
  TempDir dir;
  ASSERT_FALSE(WriteStoreFile(EveryByteBook(), dir.path()).book_error);
  PtyDriver program({VARNATEK_BINARY}, dir.path(), "xterm-256color", Screen::kColumns, Screen::kRows);
  ASSERT_TRUE(program.started());
  // The first screen comes once the terminal is raw; keys sent before it
  // would be echoed back into the output.
  ASSERT_TRUE(program.ReadUntil("Press 'H' for help", 30s)) << HexBytes(program.output());

  // Each column of the player view through all players, then the ranking
  // of the first level, which lists all 100 names; Esc last, alone, so that
  // it is no Alt key.
  std::string keys;
  for (int column = 0; column < 3; ++column) {
    if (column > 0) keys += kRightArrow;
    keys.append(kLastPlayer, '+');
  }
  keys += 'M';
  keys += kEscape;
  ASSERT_TRUE(program.Write(keys, 30s));
  EXPECT_EQ(program.Finish(60s), 0);

  // The keys all took effect: every column ends on the last player, and
  // the book was left in the ranking.
  const Book left = ReadStoreFile(dir.path());
  EXPECT_EQ(left.ShownPlayers, (std::array<std::uint8_t, 3>{kLastPlayer, kLastPlayer, kLastPlayer}));
  EXPECT_EQ(left.MultiplayerMode, 1);

  std::string text;
  const std::string faults = CheckOutput(program.output(), text);
  EXPECT_TRUE(faults.empty()) << faults;
  std::string missing;
  for (int b = 1; b < 256; ++b)
    if (text.find(GlyphUtf8(static_cast<std::uint8_t>(b))) == std::string::npos)
      missing += " " + std::to_string(b);
  EXPECT_TRUE(missing.empty()) << "bytes whose glyph never reached the terminal:" << missing;
}

}  // namespace
}  // namespace varnatek
