// The record book: times, names and show presets of 100 players, the view
// state that is kept in the store file, and the run-time state beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace varnatek {

inline constexpr int kPlayerCount = 100;
inline constexpr int kSlotCount = 92;
inline constexpr int kLevelCount = 90;          // slots 0 to 89 are levels
inline constexpr int kInternalLevelCount = 54;  // slots 0 to 53
inline constexpr int kOlpLevelCount = 36;       // slots 54 to 89
inline constexpr int kFirstOlpSlot = 54;
inline constexpr int kInternalTotalSlot = 90;
inline constexpr int kOlpTotalSlot = 91;
inline constexpr int kGrandTotalLevel = 92;  // the player view's "Total" row
inline constexpr int kPresetCount = 10;
inline constexpr int kNameFieldSize = 16;
inline constexpr int kNameMaxLength = 15;
inline constexpr int kRecordRowCount = 2;   // rows 0 and 1 follow the best times
inline constexpr int kPinnedRowCount = 10;  // rows 0 to 9 never move when ordering

// Ten minutes stand in for a level without a time in every total.
inline constexpr std::uint32_t kMissingTimePenalty = 60000;

// The player view: 40 level rows, scrolled by FirstRowLevel.
inline constexpr int kLevelRowsShown = 40;
inline constexpr std::uint8_t kLastCursorRow = 39;
inline constexpr std::uint8_t kLastFirstRowLevel = 50;
inline constexpr std::uint8_t kLastCursorColumn = 2;
inline constexpr std::uint8_t kLastPlayer = 99;
inline constexpr std::uint8_t kLastLevel = 91;  // CurrentLevel: 90 and 91 are the totals

// A name field: the text, its NUL, and whatever bytes follow; all 16 bytes
// travel unchanged into the store file and the player files.
using PlayerName = std::array<char, kNameFieldSize>;
using TimeRow = std::array<std::uint32_t, kSlotCount>;

struct Book {
  std::array<TimeRow, kPlayerCount> TimeTable{};
  std::array<PlayerName, kPlayerCount> PlayerNames{};
  // Preset-major: ShowPresets[k][p] is nonzero when preset k shows row p.
  std::array<std::array<std::uint8_t, kPlayerCount>, kPresetCount> ShowPresets{};
  std::uint8_t MultiplayerMode = 0;
  std::uint8_t CursorColumn = 0;
  std::uint8_t CursorRow = 0;
  std::uint8_t FirstRowLevel = 0;
  std::uint8_t ReferenceColumn = 0;
  std::uint8_t CurrentLevel = 0;
  std::array<std::uint8_t, 3> ShownPlayers{};
  std::uint8_t RatingMode = 0;
};

// What the program knows only while it runs; never stored.
struct Session {
  std::uint8_t CurrentPreset = 0;
  std::uint8_t LastKey = 0;
  std::uint8_t LastKeyExtended = 0;
  // Left by the multiplayer view for the level list: a permutation of 0 to 99.
  std::array<std::uint8_t, kPlayerCount> RankingOrder{};
};

// The default book of a first start: "Player 1" to "Player 100", no times,
// everyone shown in every preset, the first three players in the columns.
Book MakeDefaultBook();

// The text of a name field: up to its first NUL, and never more than 15
// characters, so a field without a terminator is shown and compared as its
// first 15 characters.
std::string_view NameText(const PlayerName& name);

// Writes text (at most 15 characters of it) and a terminator into the field.
// The bytes after the terminator keep what they held.
void SetName(PlayerName& name, std::string_view text);

// The cursor player and the cursor level of the player view.
inline std::uint8_t CursorPlayer(const Book& book) { return book.ShownPlayers[book.CursorColumn]; }
inline std::uint8_t CursorLevel(const Book& book) { return book.CursorRow + book.FirstRowLevel; }

// Brings every view-state byte into its range (a damaged or foreign store
// file can hold anything), to the nearest value in range.
void ClampViewState(Book& book);

}  // namespace varnatek
