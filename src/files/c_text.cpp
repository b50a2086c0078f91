// The leading-number conversions and the first word.
#include "files/c_text.h"

#include <algorithm>
#include <limits>

namespace varnatek {
namespace {

// The sign and the magnitude of the number text begins with, the magnitude
// held at ceiling once it reaches it.
struct SignedMagnitude {
  bool negative = false;
  std::uint64_t magnitude = 0;
};

SignedMagnitude ReadLeadingNumber(std::string_view text, std::uint64_t ceiling) {
  SignedMagnitude number;
  std::size_t pos = SkipCSpace(text, 0);
  // At most one sign is taken, so "+-5" stops at the second sign and gives 0.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) number.negative = text[pos++] == '-';
  // Capping after each digit keeps the product far below 64-bit overflow, however many digits
  // follow; with ceiling 1000000000, "12345678901" ends at 1000000000.
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
    number.magnitude = std::min(ceiling, number.magnitude * 10 + static_cast<std::uint64_t>(text[pos] - '0'));
  return number;
}

}  // namespace

long LeadingNumber(std::string_view text) {
  const SignedMagnitude number = ReadLeadingNumber(text, 1000000000);
  const long value = static_cast<long>(number.magnitude);
  return number.negative ? -value : value;
}

std::int32_t LeadingNumber32(std::string_view text) {
  // 2^31 is one more than the largest int32 and exactly the magnitude of the smallest. Reaching it
  // therefore selects a limit on either side, and "-2147483648" gets its value without a cast and
  // negation that int32 could not hold.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  const SignedMagnitude number = ReadLeadingNumber(text, kLimit);
  if (number.negative)
    return number.magnitude >= kLimit ? std::numeric_limits<std::int32_t>::min()
                                      : -static_cast<std::int32_t>(number.magnitude);
  return number.magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                                    : static_cast<std::int32_t>(number.magnitude);
}

std::string_view FirstWord(std::string_view text) {
  const std::size_t start = SkipCSpace(text, 0);
  std::size_t end = start;
  while (end < text.size() && !IsCSpace(text[end])) ++end;
  // For blank or empty text start equals text.size(), which substr accepts, giving an empty view.
  // The result points into the caller's characters.
  return text.substr(start, end - start);
}

}  // namespace varnatek
