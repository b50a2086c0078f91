// The player file reader against a .tim file of any length or a .pel text of
// any content. The first input byte chooses the kind and the cursor column;
// the rest is the file. Only the cursor player may change, and only as the
// file's form says.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "book/pel_file.h"
#include "book/player_file.h"
#include "exchange/level_list.h"
#include "files/dos_text.h"
#include "support/fuzz/fuzz_support.h"

namespace varnatek::fuzz {

// A book in which every slot and every name byte differs, so a slot or a
// byte that is written where it should not be shows.
inline Book PatternedBook() {
  Book book = MakeDefaultBook();
  for (int p = 0; p < kPlayerCount; ++p) {
    for (int s = 0; s < kSlotCount; ++s) book.TimeTable[p][s] = 1000u * static_cast<std::uint32_t>(p) + s + 1;
    book.PlayerNames[p][kNameMaxLength] = static_cast<char>(0x80 + p);
  }
  book.ShownPlayers = {17, 42, 99};
  return book;
}

class PlayerFileHarness {
 public:
  static constexpr std::string_view kBaseName = "p";

  PlayerFileHarness() { std::filesystem::create_directory(save_directory()); }

  std::string Run(std::span<const std::uint8_t> input) {
    if (input.empty()) return {};
    const bool pel = (input[0] & 1) != 0;
    const std::span<const std::uint8_t> content = input.subspan(1);
    Book book = PatternedBook();
    book.CursorColumn = static_cast<std::uint8_t>((input[0] >> 1) % 3);
    const Book before = book;
    const int player = CursorPlayer(book);

    const std::filesystem::path tim = save_directory() / (std::string(kBaseName) + ".tim");
    const std::filesystem::path pel_file = save_directory() / (std::string(kBaseName) + ".pel");
    std::error_code ignored;
    std::filesystem::remove(pel ? tim : pel_file, ignored);
    testing::WriteBytes(pel ? pel_file : tim, content);
    const bool loaded = LoadPlayerFile(book, kBaseName, scratch_.path()).ok();

    std::string problems = OtherRowsProblems(before, book, player);
    if (pel)
      problems += PelProblems(before, book, player, loaded);
    else
      problems += TimProblems(content, before, book, player, loaded);
    return problems;
  }

 private:
  std::filesystem::path save_directory() const { return scratch_.path() / kSaveDirectoryName; }

  // Everything but the cursor player's name field and time row stays.
  static std::string OtherRowsProblems(const Book& before, const Book& after, int player) {
    Book masked = after;
    masked.TimeTable[player] = before.TimeTable[player];
    masked.PlayerNames[player] = before.PlayerNames[player];
    return SameBook(masked, before) ? "" : "a row other than the cursor player's changed\n";
  }

  static std::string TimProblems(std::span<const std::uint8_t> file, const Book& before, const Book& after,
                                 int player, bool loaded) {
    PlayerName name = before.PlayerNames[player];
    TimeRow row = before.TimeTable[player];
    if (file.size() == kOldPlayerFileSize) {
      for (int slot = 0; slot < kLevelCount; ++slot)
        row[slot] = file[3 * slot] * 6000u + file[3 * slot + 1] * 100u + file[3 * slot + 2];
      std::size_t length = 0;
      while (length < 12 && file[270 + length] != 0) ++length;
      SetName(name, std::string_view(reinterpret_cast<const char*>(file.data()) + 270, length));
    } else if (file.size() >= kShortestPlayerFileSize) {
      std::copy_n(file.begin(), kNameFieldSize, name.begin());
      const std::size_t slot_bytes = std::min<std::size_t>(file.size(), kPlayerFileSize) - kNameFieldSize;
      for (std::size_t i = 0; i < slot_bytes; ++i) {
        const std::size_t slot = i / 4, shift = 8 * (i % 4);
        row[slot] = (row[slot] & ~(0xFFu << shift)) | (std::uint32_t{file[kNameFieldSize + i]} << shift);
      }
    }
    const bool readable = file.size() == kOldPlayerFileSize || file.size() >= kShortestPlayerFileSize;
    std::string problems;
    if (loaded != readable) problems += "the load says it read a file it did not, or the other way round\n";
    if (after.PlayerNames[player] != name) problems += "the name field is not the file's\n";
    if (after.TimeTable[player] != row) problems += "the time row is not the file's\n";
    return problems;
  }

  // A pel file names the player after the base name and gives the internal
  // times only; written out again and read back it gives the same times.
  std::string PelProblems(const Book& before, const Book& after, int player, bool loaded) {
    std::string problems;
    if (!loaded) problems += "an existing pel file was not read\n";
    if (NameText(after.PlayerNames[player]) != kBaseName) problems += "the name is not the base name\n";
    for (int slot = kInternalLevelCount; slot < kSlotCount; ++slot)
      if (after.TimeTable[player][slot] != before.TimeTable[player][slot]) {
        problems += "a slot past the internal levels changed\n";
        break;
      }

    DosTextWriter out;
    out.Write(PelFileText(after.TimeTable[player]));
    testing::WriteBytes(save_directory() / (std::string(kBaseName) + ".pel"), out.bytes());
    Book again = before;
    // What it read is compared slot by slot below.
    static_cast<void>(LoadPlayerFile(again, kBaseName, scratch_.path()));
    for (int slot = 0; slot < kInternalLevelCount; ++slot)
      if (again.TimeTable[player][slot] != after.TimeTable[player][slot]) {
        problems += "slot " + std::to_string(slot) + " does not survive writing the pel file again\n";
        break;
      }
    return problems;
  }

  testing::TempDir scratch_;
};

}  // namespace varnatek::fuzz
