// The level's heading and label, written and read in one place.
#include "times/level_text.h"

#include "times/slots.h"

namespace varnatek {
namespace {

std::string_view PartWord(int level) { return IsInternalLevel(level) ? " INT" : " OLP"; }

}  // namespace

std::string LevelHeading(int slot) {
  if (slot == kInternalTotalSlot) return "INT";
  if (slot == kOlpTotalSlot) return "OLP";
  std::string text = std::to_string(LevelNumber(slot));
  text += PartWord(slot);
  return text;
}

std::string LevelLabel(int level) {
  const int number = LevelNumber(level);
  std::string text = number < 10 ? " " + std::to_string(number) : std::to_string(number);
  text += PartWord(level);
  return text;
}

std::optional<int> ParseLevelHeading(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank == 0 || blank > 2 || text[0] == '0') return std::nullopt;
  int number = 0;
  for (std::size_t i = 0; i < blank; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    number = number * 10 + (text[i] - '0');
  }
  const std::string_view part = text.substr(blank + 1);
  if (part == "INT" && number >= 1 && number <= kInternalLevelCount) return number - 1;
  if (part == "OLP" && number >= 1 && number <= kOlpLevelCount) return kFirstOlpSlot + number - 1;
  return std::nullopt;
}

}  // namespace varnatek
