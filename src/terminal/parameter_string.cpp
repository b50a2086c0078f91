// The plain form of a parameterised string, read once and formed many times.
#include "terminal/parameter_string.h"

#include <charconv>

namespace varnatek {

// Splits a format into pieces of literal text, each followed by at most one parameter, which Form
// then joins with the decimals filled in. A form outside this small set makes Parse give nullopt.
// With %i in the format, Form(4, 9) on Esc [%i%p1%d;%p2%dH gives Esc [5;10H.
std::optional<PlainParameterString> PlainParameterString::Parse(std::string_view format) {
  PlainParameterString out;
  Piece piece;
  bool pushed = false;  // a parameter seen: a later %i would not reach it
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      piece.text.push_back(format[i]);
      continue;
    }
    const std::string_view rest = format.substr(i + 1);
    if (rest.starts_with("%")) {
      piece.text.push_back('%');
      i += 1;
    } else if (rest.starts_with("i") && !pushed && !out.increments_) {
      out.increments_ = true;
      i += 1;
    } else if (rest.starts_with("p1%d") || rest.starts_with("p2%d")) {
      piece.parameter = rest[1] - '0';
      out.pieces_.push_back(std::move(piece));
      // A move leaves the old parameter number in place, so the piece is reset before more text is
      // gathered.
      piece = Piece{};
      pushed = true;
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  // The text after the last parameter, possibly empty, closes the list with parameter 0.
  out.pieces_.push_back(std::move(piece));
  return out;
}

std::string PlainParameterString::Form(int first, int second) const {
  if (increments_) {
    ++first;
    ++second;
  }
  std::string out;
  for (const Piece& piece : pieces_) {
    out += piece.text;
    if (piece.parameter == 0) continue;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, piece.parameter == 1 ? first : second).ptr;
    out.append(digits, end);
  }
  return out;
}

}  // namespace varnatek
