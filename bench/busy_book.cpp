// The busy book and its statistics file.
#include "busy_book.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "times/ratings.h"

namespace varnatek::bench {
namespace {

// A small linear congruential generator: the same figures on every machine.
class Figures {
 public:
  std::uint32_t Next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_ = 20060411;
};

// A time around the level's reference thresholds, from well under the best
// class to well over the worst, so that every rating colour shows.
std::uint32_t LevelTime(Figures& figures, int level) {
  const std::uint32_t middle = level < kInternalLevelCount ? RatingTable[level][2] : 2500 + 97u * level;
  return middle / 2 + figures.Next(middle * 3 / 2);
}

}  // namespace

Book MakeBusyBook() {
  Book book = MakeDefaultBook();
  Figures figures;
  for (int p = 0; p < kPlayerCount; ++p) {
    char name[kNameFieldSize];
    std::snprintf(name, sizeof name, "Racer%03d", p + 1);
    SetName(book.PlayerNames[p], name);
    for (int level = 0; level < kLevelCount; ++level) book.TimeTable[p][level] = LevelTime(figures, level);
  }
  book.ReferenceColumn = 1;
  return book;
}

void WriteStatisticsFile(const std::filesystem::path& file, std::size_t target_bytes) {
  std::string text;
  text.reserve(target_bytes + 4096);
  for (int i = 1; i <= 8; ++i) text += "Statistics preamble line " + std::to_string(i) + "\r\n";
  const std::size_t section_bytes = target_bytes / kInternalLevelCount;
  Figures figures;
  for (int level = 0; level < kInternalLevelCount; ++level) {
    text += "Level " + std::to_string(level + 1) + " best runs\r\n";
    const std::size_t section_end = text.size() + section_bytes;
    while (text.size() < section_end) {
      const std::uint32_t t = LevelTime(figures, level);
      const std::uint32_t player = figures.Next(110);  // above 99: a name the book lacks
      char line[80];
      std::snprintf(line, sizeof line, "    %02u:%02u:%02u    %s%03u    replay %u\r\n", t / 6000,
                    t / 100 % 60, t % 100, player < kPlayerCount ? "Racer" : "Guest", player + 1,
                    figures.Next(100000));
      text += line;
    }
    text += "\r\n";
  }
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace varnatek::bench
