// The ranking of one level or total as a value computed from the book as it
// stands: the order of all 100 rows, the places of the rows listed with their
// rank numbers and differences to the leader. The multiplayer view draws it,
// the level list writes its order, the export and the site list its places.
// Also the total slots, which the multiplayer view brings up to date in the
// book before it shows a total.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "book/book.h"
#include "times/slots.h"

namespace varnatek {

// Every row once: a permutation of the rows 0 to 99.
using RankingOrder = std::array<std::uint8_t, kPlayerCount>;

// A row's total over a range of levels, a missing level counting ten minutes;
// 0 (no total) for a sum that comes to what a range without any time gives,
// rather than one of 9 or 6 hours.
std::uint32_t RankingTotal(const TimeRow& row, LevelRange range);

// Recomputes slots 90 (internal total) and 91 (OLP total) of every row as
// totals. The slots are part of the book and of its store file; only this
// step computes them.
void UpdateTotalSlots(Book& book);

// The step the program runs before it draws the multiplayer view: when the
// book stands in that view on a total, UpdateTotalSlots. A command that must
// leave the same store file as the screen runs it where the screen would.
void UpdateShownTotalSlots(Book& book);

// A row's time on a level index as a ranking reads it: the slot's time on a
// level (0 to 89); on a total (90, 91, or kGrandTotalLevel for the sum of all
// 90 levels) the total computed from the row's levels, whatever its total
// slots hold.
std::uint32_t LevelTime(const Book& book, int row, int level);

// One listed place of a ranking.
struct RankingPlace {
  std::uint8_t row = 0;
  std::uint32_t time = 0;
  // None for the record rows 0 and 1, which are listed where their times put
  // them but neither get a rank number nor use one up.
  std::optional<int> rank;
  // The time less the leader's, in hundredths; none for the leader.
  std::optional<std::uint32_t> difference;
  friend bool operator==(const RankingPlace&, const RankingPlace&) = default;
};

struct Ranking {
  int level = 0;
  // The listed rows first, fastest first and equal times by row index, then
  // every other row (not taking part, or without a time there) by row index.
  RankingOrder order = RowsInOrder();
  // The places of the first listed entries of order, in the same sequence.
  std::array<RankingPlace, kPlayerCount> places{};
  int listed = 0;

  std::span<const RankingPlace> Listed() const { return {places.data(), static_cast<std::size_t>(listed)}; }
};

// Who takes part in a ranking: the rows a show preset shows, or, with no
// preset, every row.
using RankedRows = std::optional<std::uint8_t>;
inline constexpr RankedRows kEveryRow = std::nullopt;

// The ranking of a level index (see LevelTime) among the rows that take part:
// a row is listed when it takes part and has a time there.
Ranking RankLevel(const Book& book, int level, RankedRows rows);

}  // namespace varnatek
