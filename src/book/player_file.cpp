// The player file forms, and the pel file when there is no .tim file.
#include "book/player_file.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "book/pel_file.h"
#include "files/byte_codec.h"

namespace varnatek {
namespace {

constexpr std::size_t kOldNameSize = 12;

std::filesystem::path SaveFilePath(const std::filesystem::path& dir, std::string_view base_name,
                                   std::string_view extension) {
  return dir / kSaveDirectoryName / (std::string(base_name) + std::string(extension));
}

// The 283-byte form: each slot as minutes, seconds and hundredths bytes, not
// range-checked, then a name padded with zero bytes. The total slots stay.
void ReadOldPlayerFile(std::span<const std::uint8_t> bytes, PlayerName& name, TimeRow& row) {
  for (int slot = 0; slot < kLevelCount; ++slot) {
    const std::uint8_t* record = bytes.data() + 3 * slot;
    row[slot] = record[0] * 6000u + record[1] * 100u + record[2];
  }
  const char* text = reinterpret_cast<const char*>(bytes.data() + 3 * kLevelCount);
  std::size_t length = 0;
  while (length < kOldNameSize && text[length] != '\0') ++length;
  SetName(name, {text, length});
}

// The 384-byte form, from a file of 376 bytes or more: slot bytes the file
// does not reach keep what they held.
void ReadPlayerFile(std::span<const std::uint8_t> bytes, PlayerName& name, TimeRow& row) {
  ByteReader in(bytes);
  in.GetBytes(name.data(), name.size());
  for (std::uint32_t& time : row) in.GetU32(time);
}

}  // namespace

bool IsSaveFileBaseName(std::string_view name) {
  return name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

Result<> SavePlayerFile(const Book& book, std::string_view base_name, const std::filesystem::path& dir) {
  const std::filesystem::path file = SaveFilePath(dir, base_name, ".tim");
  if (base_name.empty()) return WriteError{file, "no file name was typed"};
  if (!IsSaveFileBaseName(base_name)) return WriteError{file, "the name is not a file name"};
  const std::uint8_t player = CursorPlayer(book);
  ByteWriter out;
  out.PutBytes(book.PlayerNames[player].data(), kNameFieldSize);
  for (const std::uint32_t time : book.TimeTable[player]) out.PutU32(time);
  return ReplaceFile(file, out.bytes());
}

Result<> LoadPlayerFile(Book& book, std::string_view base_name, const std::filesystem::path& dir) {
  const std::filesystem::path tim_file = SaveFilePath(dir, base_name, ".tim");
  const auto fail = [&](std::string reason) { return WriteError{tim_file, std::move(reason)}; };
  if (!IsSaveFileBaseName(base_name)) return fail("the name is not a file name");
  const std::uint8_t player = CursorPlayer(book);
  PlayerName& name = book.PlayerNames[player];
  TimeRow& row = book.TimeTable[player];

  // Once a .tim file opens, the pel file is not tried, whatever the length.
  const FileBytes tim = ReadFileBytes(tim_file, kPlayerFileSize);
  if (tim.ok()) {
    if (tim.bytes.size() == kOldPlayerFileSize) {
      ReadOldPlayerFile(tim.bytes, name, row);
      return {};
    }
    if (tim.bytes.size() >= kShortestPlayerFileSize) {
      ReadPlayerFile(tim.bytes, name, row);
      return {};
    }
    return fail("not a player file (" + std::to_string(tim.bytes.size()) + " bytes)");
  }
  if (ReadPelFile(SaveFilePath(dir, base_name, ".pel"), base_name, name, row)) return {};
  return fail(tim.missing ? "no such file" : tim.why_not);
}

}  // namespace varnatek
