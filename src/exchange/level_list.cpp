// Level lists, DOS text.
#include "exchange/level_list.h"

#include <cstdio>

#include "exchange/ranking.h"
#include "files/dos_text.h"
#include "files/file_io.h"
#include "times/time_text.h"

namespace varnatek {
namespace {

// Right-aligns text in width characters, as "%16s" does; a longer text is
// written whole.
std::string RightAligned(std::string_view text, std::size_t width) {
  // The sizes are unsigned, so they are compared before subtracting: for a text of 20 in a width
  // of 16 the difference would wrap to a huge count of blanks.
  std::string out(text.size() < width ? width - text.size() : 0, ' ');
  out += text;
  return out;
}

}  // namespace

std::string LevelListFileName(int level) {
  char number[8];
  std::snprintf(number, sizeof number, "%2d", level);
  return number + std::string(kLevelListFileEnding);
}

Result<> WriteLevelList(const Book& book, const ViewState& view, const std::filesystem::path& dir) {
  const int level = book.CurrentLevel;
  const Ranking ranking = RankLevel(book, level, view.CurrentPreset);
  const std::filesystem::path file = dir / LevelListFileName(level);
  DosTextWriter out;
  out.Write("Level " + std::to_string(level) + "\n\n");
  for (const std::uint8_t p : ranking.order) {
    out.Write(RightAligned(NameText(book.PlayerNames[p]), 16) + "     " +
              FormatTime(LevelTime(book, p, level)) + "\n");
  }
  return ReplaceFile(file, out.bytes());
}

}  // namespace varnatek
