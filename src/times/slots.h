// The 92 slots of a player's row: what each slot index means, how a level is
// numbered on screen, and the penalised sum that every total is made of.
#pragma once

#include <array>
#include <cstdint>

namespace varnatek {

// Slots 0 to 53 are the internal levels 1 to 54, slots 54 to 89 the OLP
// levels 1 to 36 (shown as 55 to 90), slot 90 the internal total and slot 91
// the OLP total. A level is its slot index everywhere inside the program.
inline constexpr int kInternalLevelCount = 54;
inline constexpr int kOlpLevelCount = 36;
inline constexpr int kFirstOlpSlot = kInternalLevelCount;
inline constexpr int kLevelCount = kInternalLevelCount + kOlpLevelCount;  // slots below are levels
inline constexpr int kInternalTotalSlot = kLevelCount;
inline constexpr int kOlpTotalSlot = kLevelCount + 1;
inline constexpr int kSlotCount = kLevelCount + 2;
// Not a slot: the level index the player view rates its "Total" row by.
inline constexpr int kGrandTotalLevel = kSlotCount;
// The highest level index a view can stand on: the OLP total.
inline constexpr std::uint8_t kLastLevel = kOlpTotalSlot;

using TimeRow = std::array<std::uint32_t, kSlotCount>;

inline constexpr bool IsInternalLevel(int level) { return level < kFirstOlpSlot; }

// The number a level is shown with within its part of the game: 1 to 54 for
// an internal level, 1 to 36 for an OLP level.
inline constexpr int LevelNumber(int level) {
  return IsInternalLevel(level) ? level + 1 : level - kFirstOlpSlot + 1;
}

// Ten minutes stand in for a level without a time in every total.
inline constexpr std::uint32_t kMissingTimePenalty = 60000;

// A run of level slots, first to one before end.
struct LevelRange {
  int first;
  int end;
};
inline constexpr LevelRange kInternalLevels = {0, kFirstOlpSlot};
inline constexpr LevelRange kOlpLevels = {kFirstOlpSlot, kLevelCount};
inline constexpr LevelRange kAllLevels = {0, kLevelCount};

// What a time counts for in a total: itself, or the penalty where there is none.
inline constexpr std::uint32_t PenalisedTime(std::uint32_t time) {
  return time != 0 ? time : kMissingTimePenalty;
}

// The sum of the range's times, the penalty in place of each missing one, in
// 32-bit arithmetic that wraps.
inline constexpr std::uint32_t PenalisedSum(const TimeRow& row, LevelRange range) {
  std::uint32_t sum = 0;
  for (int slot = range.first; slot < range.end; ++slot) sum += PenalisedTime(row[slot]);
  return sum;
}

// What a range's penalised sum comes to when the row has no time in it at all.
inline constexpr std::uint32_t EmptySum(LevelRange range) {
  return static_cast<std::uint32_t>(range.end - range.first) * kMissingTimePenalty;
}

}  // namespace varnatek
