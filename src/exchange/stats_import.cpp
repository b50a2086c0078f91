// The statistics import: the preamble, then 54 sections, each a header and
// the time lines that follow it up to the first line that is not one.
#include "exchange/stats_import.h"

#include <fstream>
#include <string>
#include <system_error>

#include "files/dos_text.h"

namespace varnatek {
namespace {

// White space as the C library's formatted scan knows it in the C locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t SkipSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos;
}

// A two-character time field as a signed number: leading white space, an
// optional sign, then digits up to the first character that is not one.
std::int32_t FieldValue(std::string_view field) {
  std::size_t pos = SkipSpace(field, 0);
  bool negative = false;
  if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) negative = field[pos++] == '-';
  std::int32_t value = 0;
  for (; pos < field.size() && field[pos] >= '0' && field[pos] <= '9'; ++pos)
    value = value * 10 + (field[pos] - '0');
  return negative ? -value : value;
}

// The better of a stored and an imported time: the stored one stays only when
// it is a time and strictly faster. An imported 0 therefore empties the slot.
void MergeTime(std::uint32_t& slot, std::uint32_t imported) {
  if (slot != 0 && slot < imported) return;
  slot = imported;
}

void MergeTimeLine(Book& book, int slot, const TimeLine& line) {
  for (int p = 0; p < kPlayerCount; ++p)
    if (NameText(book.PlayerNames[p]) == line.name) MergeTime(book.TimeTable[p][slot], line.time);
}

}  // namespace

bool IsLevelHeader(std::string_view line) {
  line = CText(line);
  const std::size_t start = SkipSpace(line, 0);
  std::size_t end = start;
  while (end < line.size() && !IsSpace(line[end])) ++end;
  return line.substr(start, end - start).starts_with("Level");
}

std::optional<TimeLine> ParseTimeLine(std::string_view line) {
  line = CText(line);
  std::size_t pos = SkipSpace(line, 0);
  // Minutes, seconds and hundredths: two characters each, taken as they stand,
  // with a ':' after the first two.
  std::string_view fields[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= line.size() || line[pos] != ':') return std::nullopt;
      ++pos;
    }
    if (line.size() - pos < 2) return std::nullopt;
    fields[i] = line.substr(pos, 2);
    pos += 2;
  }
  pos = SkipSpace(line, pos);
  std::size_t end = pos;
  while (end < line.size() && !IsSpace(line[end])) ++end;
  if (end == pos) return std::nullopt;
  // 32-bit arithmetic that wraps, as the game's own figures are not checked.
  const auto minutes = static_cast<std::uint32_t>(FieldValue(fields[0]));
  const auto seconds = static_cast<std::uint32_t>(FieldValue(fields[1]));
  const auto hundredths = static_cast<std::uint32_t>(FieldValue(fields[2]));
  return TimeLine{hundredths + 100u * seconds + 6000u * minutes, line.substr(pos, end - pos)};
}

bool ImportStatistics(Book& book, const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / ".." / kStatisticsFileName;
  // Only a regular file is read: opening a FIFO of that name would wait forever.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;

  DosLineReader reader(in);
  std::string line;
  for (int i = 0; i < kStatisticsPreambleLines; ++i)
    if (!reader.ReadLine(line)) return true;
  for (int slot = 0; slot < kInternalLevelCount; ++slot) {
    do {
      if (!reader.ReadLine(line)) return true;
    } while (!IsLevelHeader(line));
    // The first line that is not a time line ends the section and is used up,
    // so a header right after the time lines is not seen as one.
    while (true) {
      if (!reader.ReadLine(line)) return true;
      const auto time_line = ParseTimeLine(line);
      if (!time_line) break;
      MergeTimeLine(book, slot, *time_line);
    }
  }
  return true;
}

}  // namespace varnatek
