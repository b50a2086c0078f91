/*
 * Turns level slots, times and names into plain text and a typed level number back into its slot,
 * each function working from its argument alone.
 */
#include "book/script_form.h"

#include "files/cp437.h"
#include "times/slots.h"
#include "times/time_text.h"

namespace varnatek {

std::string ScriptLevel(int level) {
  return std::to_string(LevelNumber(level)) + (IsInternalLevel(level) ? " INT" : " OLP");
}

std::optional<int> ParseScriptLevel(std::string_view text) {
  // Two characters at most keep number within 99, so the sum below cannot overflow.
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kLevelCount) return std::nullopt;
  // Slots count from 0: "55" gives 54, which ScriptLevel shows as "1 OLP".
  return number - 1;
}

std::string ScriptTime(std::uint32_t time) {
  if (time == 0) return "DNF";
  const std::string text = FormatTime(time);
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string ScriptName(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  // Where char is signed, byte 130 would arrive as -126 without the cast.
  for (const char c : name) text += GlyphUtf8(static_cast<std::uint8_t>(c));
  return text;
}

}  // namespace varnatek
