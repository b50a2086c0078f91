// The code page 437 table: every byte has a glyph of its own that is no
// control character, and typed characters come back to their bytes.
#include "files/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace varnatek {
namespace {

// Covers both control ranges: 0x00 to 0x1F, and 0x7F with the block up to 0x9F. 0xA0, the no-break
// space that byte 0xFF shows as, is the first code above them that passes.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

TEST(Cp437, NoByteReachesTheTerminalAsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_FALSE(IsControl(kCp437Glyphs[b])) << b;
    for (const char byte : GlyphUtf8(static_cast<std::uint8_t>(b))) {
      // Where char is signed, a UTF-8 byte such as 0xE2 is negative and would fail the lower bound
      // without this cast.
      const auto u = static_cast<unsigned char>(byte);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F) << b;
    }
  }
  EXPECT_EQ(GlyphUtf8(0), " ");
}

TEST(Cp437, EveryByteButZeroHasAGlyphOfItsOwn) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) EXPECT_TRUE(seen.insert(kCp437Glyphs[b]).second) << b;
}

TEST(Cp437, KnownGlyphsAndTheirUtf8) {
  const struct {
    std::uint8_t byte;
    std::string_view utf8;
  } cases[] = {
      {0xC9, "╔"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"},      {0xBC, "╝"},
      {0xCD, "═"}, {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"},      {0x82, "é"},
      {0x9E, "₧"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, "\u00A0"}, {'A', "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, TypedCharactersRoundTripExceptTheControlGlyphs) {
  for (int b = 1; b < 256; ++b) {
    // Bytes 1 to 31 and 127 have glyphs, yet typing such a glyph gives no byte, so input cannot
    // produce a control code.
    const auto typed = Cp437FromTyped(kCp437Glyphs[b]);
    if (b < 0x20 || b == 0x7F) {
      EXPECT_FALSE(typed.has_value()) << b;
    } else {
      EXPECT_EQ(typed, std::optional<std::uint8_t>(b)) << b;
    }
  }
  EXPECT_FALSE(Cp437FromTyped(U'€').has_value());
}

}  // namespace
}  // namespace varnatek
