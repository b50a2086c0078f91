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

#include "book/book.h"
#include "exchange/ranking.h"
#include "support/temp_dir.h"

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

// Appends a line to problems where a ranking breaks its own rules: every row
// once in its order, the listed places the order's first rows, fastest first,
// rank numbers 1, 2, 3... on the rows after the record rows, each difference
// the time less the leader's.
inline void CheckRanking(const Ranking& ranking, std::string& problems) {
  if (!IsPermutation(ranking.order)) problems += "the ranking's order is no permutation of the rows\n";
  if (ranking.listed < 0 || ranking.listed > kPlayerCount) {
    problems += "the ranking lists " + std::to_string(ranking.listed) + " rows\n";
    return;
  }
  int rank = 1;
  for (int entry = 0; entry < ranking.listed; ++entry) {
    const RankingPlace& place = ranking.places[entry];
    const bool ranked = place.row >= kRecordRowCount;
    if (place.row != ranking.order[entry] || place.time == 0 ||
        (entry > 0 && place.time < ranking.places[entry - 1].time) || place.rank.has_value() != ranked ||
        (ranked && *place.rank != rank++) || place.difference.has_value() != (entry > 0) ||
        (entry > 0 && *place.difference != place.time - ranking.places[0].time))
      problems += "the ranking's place " + std::to_string(entry) + " breaks its rules\n";
  }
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
