// Books and histories for the site's tests and its test driver: the sample
// game after its import with a history of three days, and a full book.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "book/store_file.h"
#include "exchange/import.h"
#include "files/file_io.h"
#include "support/book_shortcuts.h"

namespace varnatek::testing {

// 2026-12-20 19:30, 2026-12-22 08:15 and 2026-12-23 21:00 at UTC+1.
inline constexpr std::int64_t kTypedDay = 1797791400;
inline constexpr std::int64_t kImportDay = 1797923700;
inline constexpr std::int64_t kRecordDay = 1798056000;
inline constexpr std::int32_t kSampleOffset = 3600;
// Borek's time on 4 INT on the third day: under Ayla's 1:19.24.
inline constexpr int kRecordLevel = 3;
inline constexpr std::uint32_t kRecordTime = 7777;

// The entries that take each named player of before to their times in after,
// players followed by name.
inline std::vector<HistoryEntry> ChangesByName(const Book& before, const Book& after, std::int64_t when,
                                               ChangeCause cause) {
  std::vector<HistoryEntry> entries;
  for (int row = 0; row < kPlayerCount; ++row) {
    const std::string_view name = NameText(after.PlayerNames[row]);
    const TimeRow* old_times = nullptr;
    for (int old_row = 0; old_row < kPlayerCount; ++old_row)
      if (NameText(before.PlayerNames[old_row]) == name) old_times = &before.TimeTable[old_row];
    for (int level = 0; level < kLevelCount; ++level) {
      const std::uint32_t old_time = old_times ? (*old_times)[level] : 0;
      const std::uint32_t new_time = after.TimeTable[row][level];
      if (old_time == new_time) continue;
      entries.push_back({when, kSampleOffset, cause, level, std::string(name), "", old_time, new_time});
    }
  }
  return entries;
}

struct BookWithHistory {
  Book book;
  std::vector<HistoryEntry> history;
};

// The sample game: Ayla's three times typed on the first day, the import on
// the second, Borek's record on 4 INT on the third.
inline BookWithHistory ImportedSample() {
  const std::filesystem::path dir = std::filesystem::path(VARNATEK_EXAMPLES) / "game" / "book";
  const Book typed = ReadStoreFile(dir);
  Book empty = typed;
  for (TimeRow& row : empty.TimeTable) row = {};
  BookWithHistory sample{typed, ChangesByName(empty, typed, kTypedDay, ChangeCause::kTyped)};

  ImportAndOrder(sample.book, StatisticsFile(dir));
  for (const HistoryEntry& entry : ChangesByName(typed, sample.book, kImportDay, ChangeCause::kImport))
    sample.history.push_back(entry);

  const Book imported = sample.book;
  for (int row = 0; row < kPlayerCount; ++row)
    if (NameText(sample.book.PlayerNames[row]) == "Borek")
      sample.book.TimeTable[row][kRecordLevel] = kRecordTime;
  for (const HistoryEntry& entry : ChangesByName(imported, sample.book, kRecordDay, ChangeCause::kTyped))
    sample.history.push_back(entry);
  return sample;
}

// Writes the imported sample and its history into dir, as the program and
// its history would have left them.
inline bool WriteImportedSample(const std::filesystem::path& dir) {
  const BookWithHistory sample = ImportedSample();
  if (WriteStoreFile(sample.book, dir).book_error) return false;
  const std::string text = kHistoryFirstLine + FormatHistoryLines(sample.history);
  return ReplaceFile(dir / kHistoryFileName,
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})
      .ok();
}

// 100 named players, every one timed on every level.
inline Book FullBook() {
  Book book = MakeDefaultBook();
  std::uint32_t figure = 20261225;
  for (int row = 0; row < kPlayerCount; ++row) {
    char name[kNameFieldSize];
    std::snprintf(name, sizeof name, "Full %03d", row + 1);
    SetName(book.PlayerNames[row], name);
    for (int level = 0; level < kLevelCount; ++level) {
      figure = figure * 1664525u + 1013904223u;
      book.TimeTable[row][level] = 2000 + (figure >> 12) % 9000;
    }
  }
  return book;
}

}  // namespace varnatek::testing
