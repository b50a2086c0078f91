// What every fuzz harness shares: the tests' scratch directory and fixture
// writes (one directory that lives as long as the harness), and the checks of
// the view state that must hold whatever the input was. The harnesses are
// header-only so that the fuzz targets and the regression test replay the
// same code.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../../tests/support/temp_dir.h"
#include "book/book.h"

namespace varnatek::fuzz {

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
