// The sample game directory in examples/game: a statistics file in the
// game's layout and a book whose players stand in it. The files are made
// here; run with VARNATEK_REGENERATE_SAMPLE=1 to write them anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/store_file.h"
#include "exchange/import.h"
#include "exchange/ordering.h"
#include "exchange/stats_import.h"
#include "files/dos_text.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

const std::filesystem::path kGameDir = std::filesystem::path(VARNATEK_EXAMPLES) / "game";

struct SamplePlayer {
  const char* name;
  int row;         // where the sample book holds the player before the first import
  int percent;     // pace against the level's base time
  int last_level;  // the game has times up to this level
};

// Given in the book out of order, so the first import visibly sorts them.
constexpr SamplePlayer kSamplePlayers[] = {
    {"Eero", 10, 112, 30},  {"Cosmin", 11, 115, 54}, {"Ayla", 12, 100, 54},
    {"Dagny", 13, 125, 48}, {"Borek", 14, 107, 54},
};

std::uint32_t BaseTime(int level) { return 2000 + static_cast<std::uint32_t>(level * 3719 % 9000); }

std::uint32_t SampleTime(const SamplePlayer& player, int level, int attempt) {
  const std::uint32_t spread =
      static_cast<std::uint32_t>((level * 37 + player.percent * 11 + attempt * 53) % 300);
  return BaseTime(level) * player.percent / 100 + spread + 400u * attempt;
}

std::string TimeLine(std::uint32_t time, std::string_view name) {
  char line[80];
  std::snprintf(line, sizeof line, "    %02u:%02u:%02u    ", time / 6000, time / 100 % 60, time % 100);
  return line + std::string(name) + "\n";
}

std::vector<std::uint8_t> SampleStatistics() {
  DosTextWriter out;
  out.Write(
      "Game statistics\n"
      "===============\n"
      "\n"
      "Best times of every player, level by level.\n"
      "Times are minutes:seconds:hundredths.\n"
      "Players: 6\n"
      "Levels: 54\n"
      "\n");
  for (int level = 1; level <= kInternalLevelCount; ++level) {
    out.Write("Level " + std::to_string(level) + "\n");
    for (const auto& player : kSamplePlayers) {
      if (level > player.last_level) continue;
      out.Write(TimeLine(SampleTime(player, level, 0), player.name));
      if (level % 5 == 0) out.Write(TimeLine(SampleTime(player, level, 1), player.name));  // a slower run too
    }
    if (level % 3 == 0) out.Write(TimeLine(BaseTime(level), "Guest"));  // not in the book
    out.Write("\n");
  }
  return out.bytes();
}

Book SampleBook() {
  Book book = MakeDefaultBook();
  for (const auto& player : kSamplePlayers) SetName(book.PlayerNames[player.row], player.name);
  // Times typed in by hand before the import: one better than the game's, one worse.
  book.TimeTable[12][0] = SampleTime(kSamplePlayers[2], 1, 0) - 50;
  book.TimeTable[12][1] = SampleTime(kSamplePlayers[2], 2, 0) + 50;
  book.TimeTable[12][kFirstOlpSlot] = 4321;
  book.ShownPlayers = {10, 11, 12};
  return book;
}

TEST(SampleGame, TheCommittedFilesAreTheGeneratedOnes) {
  const auto statistics = SampleStatistics();
  const auto book = EncodeStoreFile(SampleBook());
  if (std::getenv("VARNATEK_REGENERATE_SAMPLE")) {
    std::filesystem::create_directories(kGameDir / "book");
    testing::WriteBytes(kGameDir / "stats.txt", statistics);
    testing::WriteBytes(kGameDir / "book" / kStoreFileName, book);
  }
  EXPECT_EQ(testing::ReadBytes(kGameDir / "stats.txt"), statistics);
  EXPECT_EQ(testing::ReadBytes(kGameDir / "book" / kStoreFileName), book);
}

TEST(SampleGame, TheFirstImportMergesAndOrdersTheSamplePlayers) {
  Book book = ReadStoreFile(kGameDir / "book");
  ASSERT_EQ(NameText(book.PlayerNames[12]), "Ayla");
  ImportAndOrder(book, StatisticsFile(kGameDir / "book"));
  std::vector<std::string> order;
  for (int p = 10; p < 15; ++p) order.emplace_back(NameText(book.PlayerNames[p]));
  // Eero is faster than Cosmin and Dagny where he has a time, but his missing
  // levels count ten minutes each.
  EXPECT_EQ(order, (std::vector<std::string>{"Ayla", "Borek", "Cosmin", "Dagny", "Eero"}));
  EXPECT_EQ(NameText(book.PlayerNames[15]), "Player 16");
  const TimeRow& ayla = book.TimeTable[10];
  EXPECT_EQ(ayla[0], SampleTime(kSamplePlayers[2], 1, 0) - 50);  // the better typed time stays
  EXPECT_EQ(ayla[1], SampleTime(kSamplePlayers[2], 2, 0));
  EXPECT_EQ(ayla[4], SampleTime(kSamplePlayers[2], 5, 0));  // the best of two runs
  EXPECT_EQ(ayla[kFirstOlpSlot], 4321u);
  const TimeRow& eero = book.TimeTable[14];
  EXPECT_NE(eero[29], 0u);
  EXPECT_EQ(eero[30], 0u);
}

}  // namespace
}  // namespace varnatek
