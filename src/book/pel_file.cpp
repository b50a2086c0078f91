// The pel file, written and read.
#include "book/pel_file.h"

#include "book/player_file.h"
#include "files/c_text.h"
#include "files/dos_text.h"
#include "files/file_io.h"

namespace varnatek {
namespace {

constexpr int kPelColumn = kColumnCount - 1;  // the third column

}  // namespace

std::string PelFileText(const TimeRow& row) {
  std::string text;
  for (int slot = kInternalLevels.first; slot < kInternalLevels.end; ++slot) {
    // The Quillobar tool reads signed 32-bit numbers: a time from 2^31 on is
    // written as the negative number of the same bits.
    const std::uint32_t time = row[slot] != 0 ? row[slot] : kPelNoTime;
    // The cast changes only how the bits are read: 4294967295 is written as " -1", while 5906
    // stays " 5906".
    text += ' ' + std::to_string(static_cast<std::int32_t>(time)) + '\n';
  }
  return text;
}

Result<> ExportPelFile(const Book& book, const std::filesystem::path& dir) {
  const std::uint8_t player = book.ShownPlayers[kPelColumn];
  const std::string_view name = NameText(book.PlayerNames[player]);
  const std::filesystem::path file = dir / kSaveDirectoryName / (std::string(name) + ".pel");
  if (!IsSaveFileBaseName(name)) return WriteError{file, "the player's name is not a file name"};
  DosTextWriter out;
  out.Write(PelFileText(book.TimeTable[player]));
  return ReplaceFile(file, out.bytes());
}

bool ReadPelFile(const std::filesystem::path& file, std::string_view base_name, PlayerName& name,
                 TimeRow& row) {
  const OpenedFile opened = OpenRegularFile(file);
  if (!opened.ok()) return false;
  // The name is touched only after the file has opened, so a failed open leaves name and row as
  // they were; a base name without a word keeps the old name.
  if (const std::string_view word = FirstWord(base_name); !word.empty()) SetName(name, word);
  DosLineReader reader(opened.fd.get());
  std::string line;
  for (int slot = 0; slot < kInternalLevelCount && reader.ReadLine(line); ++slot) {
    const std::int32_t number = LeadingNumber32(CText(line));
    // The inverse of PelFileText: 599999 turns back into 0, and -1 into 4294967295.
    row[slot] = number == static_cast<std::int32_t>(kPelNoTime) ? 0 : static_cast<std::uint32_t>(number);
  }
  return true;
}

}  // namespace varnatek
