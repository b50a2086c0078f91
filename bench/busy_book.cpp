// The busy book and its statistics file, the long history, and a run of a
// program.
#include "busy_book.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "book/history.h"
#include "book/store_file.h"
#include "times/ratings.h"

extern char** environ;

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

std::optional<std::string> WriteLongHistory(long count, const std::filesystem::path& dir) {
  const char* names[] = {"Ayla", "Borek", "Cosmin", "Dagny", "Eero", "Fenna", "G\x94ran", "H\x82l\x8Ane"};
  std::vector<HistoryEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::int64_t when = 1767225600;  // 2026-01-01
  for (long i = 0; i < count; ++i) {
    HistoryEntry e;
    when += 1 + (i * 7919) % 311;
    e.when = when;
    e.utc_offset = 3600;
    const long player = (i * 37) % 100;
    e.name = player < 8 ? names[player] : "Player " + std::to_string(player + 1);
    if (i % 997 == 0) {
      e.cause = ChangeCause::kRenamed;
      e.old_name = "Player " + std::to_string(player + 1);
    } else {
      e.cause = i % 50 == 0    ? ChangeCause::kTyped
                : i % 301 == 0 ? ChangeCause::kEmptied
                               : ChangeCause::kImport;
      e.level = static_cast<int>((i * 13) % kLevelCount);
      e.old_time = static_cast<std::uint32_t>(4000 + (i * 7) % 9000 + 50);
      e.new_time = e.cause == ChangeCause::kEmptied ? 0 : e.old_time - 37;
    }
    entries.push_back(std::move(e));
  }
  std::filesystem::remove(dir / kHistoryFileName);
  // The book as the history leaves it, as a long-used one is: every rename
  // and time done on the default book, so that each of the 100 players
  // the history names is on the site with a page of its own. An entry
  // under a name the book does not hold yet (before its rename) is of
  // another book's story, and is passed over here as the replay takes it.
  Book book = MakeDefaultBook();
  for (const HistoryEntry& e : entries) {
    for (int row = 0; row < kPlayerCount; ++row) {
      if (NameText(book.PlayerNames[row]) != (e.level ? e.name : e.old_name)) continue;
      if (e.level)
        book.TimeTable[row][*e.level] = e.new_time;
      else
        SetName(book.PlayerNames[row], e.name);
      break;
    }
  }
  if (auto error = WriteStoreFile(dir, EncodeStoreFile(book), {}).book_error)
    return "cannot write " + error->file.string() + ": " + error->reason;
  if (const Result<> appended = AppendHistoryLines(dir, FormatHistoryLines(entries)); !appended)
    return "cannot write " + appended.why_not().file.string() + ": " + appended.why_not().reason;
  return std::nullopt;
}

ProcessRun RunProcess(const std::vector<std::string>& args, const std::filesystem::path& out,
                      RunOptions options) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (options.quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > options.most_status) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

}  // namespace varnatek::bench
