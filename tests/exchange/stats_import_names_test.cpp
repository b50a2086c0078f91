// The import finds the rows a time line names through an index of the book's
// names; with a full book of look-alike names every line must still reach
// exactly the rows of its own name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "exchange/stats_import.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

std::string TimeLine(std::uint32_t t, const std::string& name) {
  char line[80];
  std::snprintf(line, sizeof line, "    %02u:%02u:%02u    %s\r\n", t / 6000, t / 100 % 60, t % 100,
                name.c_str());
  return line;
}

TEST(StatsImportNames, EveryRowOfAFullBookGetsTheTimesOfItsOwnName) {
  // Names that differ in one byte anywhere, in their length, or only above
  // byte 127; two rows share a name; one row's name is 15 characters long.
  Book book = MakeDefaultBook();
  std::string names[kPlayerCount];
  for (int p = 0; p < kPlayerCount; ++p) {
    std::string name = "Name" + std::to_string(p);
    if (p % 3 == 1)
      name = std::string(static_cast<std::size_t>(p % 15 + 1), 'a') + static_cast<char>('A' + p % 26);
    if (p % 7 == 2) name = std::string(12, 'z') + static_cast<char>(0x80 + p) + "k";
    names[p] = name.substr(0, kNameMaxLength);
    SetName(book.PlayerNames[p], names[p]);
  }
  names[99] = names[98];
  SetName(book.PlayerNames[99], names[99]);

  std::string text;
  for (int i = 0; i < 8; ++i) text += "preamble\r\n";
  text += "Level 1\r\n";
  for (int p = 0; p < kPlayerCount; ++p) text += TimeLine(1000 + static_cast<std::uint32_t>(p), names[p]);
  text += TimeLine(5, names[3] + "x") + TimeLine(5, names[3].substr(0, names[3].size() - 1));
  text += "\r\n";

  testing::TempDir root;
  std::filesystem::create_directory(root / "book");
  testing::WriteText(root / "stats.txt", text);
  ASSERT_TRUE(ImportStatistics(book, StatisticsFile(root / "book")).opened);

  for (int p = 0; p < kPlayerCount; ++p) {
    // Rows of the same name both take the better of the two times.
    const bool shared = names[p] == names[98];
    int first_of_name = p;
    for (int q = 0; q < p; ++q)
      if (names[q] == names[p]) first_of_name = q;
    const std::uint32_t expected = shared ? 1098u : 1000u + static_cast<std::uint32_t>(first_of_name);
    EXPECT_EQ(book.TimeTable[p][0], expected) << "row " << p << " \"" << names[p] << "\"";
  }
}

}  // namespace
}  // namespace varnatek
