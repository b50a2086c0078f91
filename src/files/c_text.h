// The C library's rules for reading text, as the DOS program's calls to
// isspace, atoi, strtol and the formatted scan applied them in the C locale:
// what white space is, the number a text begins with, the first word.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace varnatek {

namespace c_text_detail {
inline constexpr std::array<bool, 256> kSpace = [] {
  std::array<bool, 256> space{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) space[static_cast<unsigned char>(c)] = true;
  return space;
}();
}  // namespace c_text_detail

// isspace in the C locale: blank, tab, LF, VT, FF and CR. A table, as a large
// statistics file tests every byte of its lines.
inline bool IsCSpace(char c) { return c_text_detail::kSpace[static_cast<unsigned char>(c)]; }

// The first position at or after pos that is not white space.
inline std::size_t SkipCSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsCSpace(text[pos])) ++pos;
  return pos;
}

// The number a text begins with, as atoi reads it: leading white space, an
// optional sign, decimal digits; no digits give 0. Past nine digits the value
// no longer grows (no caller reads that far).
long LeadingNumber(std::string_view text);

// The number a text begins with, as strtol reads it into a signed 32-bit
// long: as LeadingNumber, but a number out of range gives the nearest limit.
std::int32_t LeadingNumber32(std::string_view text);

// The first run of characters that are not white space, or nothing when the
// text is all white space.
std::string_view FirstWord(std::string_view text);

}  // namespace varnatek
