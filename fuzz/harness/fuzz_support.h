// What every fuzz harness shares: a scratch directory that lives as long as
// the harness, quick file writes for its fixtures, and the checks of the view
// state that must hold whatever the input was. The harnesses are header-only
// so that the fuzz targets and the regression test replay the same code.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "book/book.h"

namespace varnatek::fuzz {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the owner goes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnatek-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A plain write without the store file's atomic replace: fixtures are laid
// out thousands of times a second and need no protection against a crash.
inline void WriteFixtureFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFixtureFile(const std::filesystem::path& file, std::string_view text) {
  WriteFixtureFile(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Appends a line to problems when a view-state byte stands outside its range.
// MultiplayerMode is not among them: any value a store file brings counts as 1.
inline void CheckViewState(const Book& book, std::string& problems) {
  auto check = [&](const char* field, int value, int last) {
    if (value > last) problems += std::string(field) + " is " + std::to_string(value) + "\n";
  };
  check("CursorColumn", book.CursorColumn, kLastCursorColumn);
  check("ReferenceColumn", book.ReferenceColumn, kLastCursorColumn);
  check("CursorRow", book.CursorRow, kLastCursorRow);
  check("FirstRowLevel", book.FirstRowLevel, kLastFirstRowLevel);
  check("CurrentLevel", book.CurrentLevel, kLastLevel);
  for (const std::uint8_t player : book.ShownPlayers) check("ShownPlayers entry", player, kLastPlayer);
  check("RatingMode", book.RatingMode, 1);
}

// Every table and every view-state byte equal.
inline bool SameBook(const Book& a, const Book& b) {
  return a.TimeTable == b.TimeTable && a.PlayerNames == b.PlayerNames && a.ShowPresets == b.ShowPresets &&
         a.MultiplayerMode == b.MultiplayerMode && a.CursorColumn == b.CursorColumn &&
         a.CursorRow == b.CursorRow && a.FirstRowLevel == b.FirstRowLevel &&
         a.ReferenceColumn == b.ReferenceColumn && a.CurrentLevel == b.CurrentLevel &&
         a.ShownPlayers == b.ShownPlayers && a.RatingMode == b.RatingMode;
}

inline bool IsPermutation(const std::array<std::uint8_t, kPlayerCount>& order) {
  std::array<bool, kPlayerCount> seen{};
  for (const std::uint8_t row : order) {
    if (row >= kPlayerCount || seen[row]) return false;
    seen[row] = true;
  }
  return true;
}

// Splits the input at white space, as the statistics import and the name
// texts do: a cheap source of names that the input itself will name again.
inline std::vector<std::string_view> Words(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !is_space(text[pos])) ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

}  // namespace varnatek::fuzz
