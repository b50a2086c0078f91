// Level lists and the pel export, both DOS text.
#include "exchange/level_list.h"

#include <cstdio>

#include "exchange/ranking.h"
#include "files/dos_text.h"
#include "times/time_text.h"

namespace varnatek {
namespace {

constexpr int kPelColumn = kColumnCount - 1;  // the third column

// Right-aligns text in width characters, as "%16s" does; a longer text is
// written whole.
std::string RightAligned(std::string_view text, std::size_t width) {
  std::string out(text.size() < width ? width - text.size() : 0, ' ');
  out += text;
  return out;
}

}  // namespace

std::string LevelListFileName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "%2dlvl.txt", level);
  return name;
}

std::optional<WriteError> WriteLevelList(Book& book, ViewState& session, const std::filesystem::path& dir) {
  RankCurrentLevel(book, session);
  const int level = book.CurrentLevel;
  const std::filesystem::path file = dir / LevelListFileName(level);
  DosTextWriter out;
  out.Write("Level " + std::to_string(level) + "\n\n");
  for (const std::uint8_t p : session.RankingOrder) {
    out.Write(RightAligned(NameText(book.PlayerNames[p]), 16) + "     " +
              FormatTime(book.TimeTable[p][level]) + "\n");
  }
  return ReplaceFile(file, out.bytes());
}

std::string PelFileText(const TimeRow& row) {
  std::string text;
  for (int slot = kInternalLevels.first; slot < kInternalLevels.end; ++slot) {
    // The Quillobar tool reads signed 32-bit numbers: a time from 2^31 on is
    // written as the negative number of the same bits.
    const std::uint32_t time = row[slot] != 0 ? row[slot] : kPelNoTime;
    text += ' ' + std::to_string(static_cast<std::int32_t>(time)) + '\n';
  }
  return text;
}

std::optional<WriteError> ExportPelFile(const Book& book, const std::filesystem::path& dir) {
  const std::uint8_t player = book.ShownPlayers[kPelColumn];
  const std::string_view name = NameText(book.PlayerNames[player]);
  const std::filesystem::path file = dir / kSaveDirectoryName / (std::string(name) + ".pel");
  if (!IsSaveFileBaseName(name)) return WriteError{file, "the player's name is not a file name"};
  DosTextWriter out;
  out.Write(PelFileText(book.TimeTable[player]));
  return ReplaceFile(file, out.bytes());
}

}  // namespace varnatek
