// Code page 437: the glyph of every byte a cell can hold, as it goes to the
// terminal in UTF-8, and the way back from a typed character to its byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace varnatek {

// The glyph of every byte a cell can hold. Bytes 1 to 31 and 127 are their
// glyphs (a control byte in a name is drawn, never sent to the terminal as a
// control code); byte 0 shows as a blank.
extern const std::array<char32_t, 256> kCp437Glyphs;

// The UTF-8 bytes of a byte's glyph.
std::string_view GlyphUtf8(std::uint8_t byte);

// Cells that look alike whatever their colour: the background is always
// black, so a blank shows the same in every foreground colour.
constexpr bool IsBlankGlyph(std::uint8_t byte) { return byte == 0 || byte == ' ' || byte == 0xFF; }

// The byte a typed character becomes: ASCII as itself, the other characters
// of code page 437 as their byte 128 to 255. The glyphs of the control bytes
// (such as the arrow of byte 27) are not taken from the keyboard: typed, they
// would act as Esc, Enter or Backspace.
std::optional<std::uint8_t> Cp437FromTyped(char32_t c);

}  // namespace varnatek
