// The record book: times, names and show presets of 100 players, the view
// state that is kept in the store file, and the run-time state beside it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "times/slots.h"

namespace varnatek {

inline constexpr int kPlayerCount = 100;
inline constexpr int kPresetCount = 10;
inline constexpr int kNameFieldSize = 16;
inline constexpr int kNameMaxLength = 15;
inline constexpr int kRecordRowCount = 2;   // rows 0 and 1 follow the best times
inline constexpr int kPinnedRowCount = 10;  // rows 0 to 9 never move when ordering

// The player view: three players side by side, 40 level rows scrolled by
// FirstRowLevel.
inline constexpr int kColumnCount = 3;
inline constexpr int kLevelRowsShown = 40;
inline constexpr std::uint8_t kLastCursorRow = kLevelRowsShown - 1;
inline constexpr std::uint8_t kLastFirstRowLevel = kLevelCount - kLevelRowsShown;
inline constexpr std::uint8_t kLastCursorColumn = kColumnCount - 1;
inline constexpr std::uint8_t kLastPlayer = kPlayerCount - 1;

// A name field: the text, its NUL, and whatever bytes follow; all 16 bytes
// travel unchanged into the store file and the player files.
using PlayerName = std::array<char, kNameFieldSize>;

// The view state is always in range: CursorColumn and ReferenceColumn up to
// kLastCursorColumn, CursorRow up to kLastCursorRow, FirstRowLevel up to
// kLastFirstRowLevel, CurrentLevel up to kLastLevel, each of ShownPlayers up
// to kLastPlayer, RatingMode 0 or 1; MultiplayerMode may be any value, all
// but 0 meaning multiplayer. Every reader that fills a Book from outside
// establishes it with ClampViewState, and every command keeps it, so the
// views and the exports index the tables with these bytes as they stand.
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
  std::array<std::uint8_t, kColumnCount> ShownPlayers{};
  std::uint8_t RatingMode = 0;
  friend bool operator==(const Book&, const Book&) = default;
};

// The rows in index order: the order of a ranking in which no row is listed.
inline constexpr std::array<std::uint8_t, kPlayerCount> RowsInOrder() {
  std::array<std::uint8_t, kPlayerCount> rows{};
  for (int p = 0; p < kPlayerCount; ++p) rows[p] = static_cast<std::uint8_t>(p);
  return rows;
}

// Every row once: a permutation of the rows 0 to 99.
using RankingOrder = std::array<std::uint8_t, kPlayerCount>;

// Who takes part in a ranking: the rows a show preset shows, or, with no
// preset, every row.
using RankedRows = std::optional<std::uint8_t>;
inline constexpr RankedRows kEveryRow = std::nullopt;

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

// The ranking of one level or total as a value computed from the book as it
// stood (exchange/ranking.h computes it): the order of all 100 rows, the
// places of the rows listed with their rank numbers and differences to the
// leader. The multiplayer view draws it, the level list writes its order, the
// export and the site list its places.
struct Ranking {
  int level = 0;
  RankedRows rows = kEveryRow;
  // The listed rows first, fastest first and equal times by row index, then
  // every other row (not taking part, or without a time there) by row index.
  RankingOrder order = RowsInOrder();
  // The places of the first listed entries of order, in the same sequence.
  std::array<RankingPlace, kPlayerCount> places{};
  int listed = 0;

  std::span<const RankingPlace> Listed() const { return {places.data(), static_cast<std::size_t>(listed)}; }
};

// The player view's three total rows (the internal levels, the OLP levels,
// all 90 levels), each the penalised sum of the three shown players' times,
// column by column: computed before the view is drawn (exchange/ranking.h).
inline constexpr int kTotalRowCount = 3;
using ColumnTotals = std::array<std::array<std::uint32_t, kColumnCount>, kTotalRowCount>;

// Whether the book shows the multiplayer view: any MultiplayerMode but 0.
inline bool InMultiplayerMode(const Book& book) { return book.MultiplayerMode != 0; }

// The run-time view state: what the program knows only while it runs, never
// stored.
struct ViewState {
  // 0 to 9: only the digit keys set it.
  std::uint8_t CurrentPreset = 0;
};

// The default book of a first start: "Player 1" to "Player 100", no times,
// everyone shown in every preset, the first three players in the columns.
Book MakeDefaultBook();

// The text of a name field: up to its first NUL, and never more than 15
// characters, so a field without a terminator is shown and compared as its
// first 15 characters.
std::string_view NameText(const PlayerName& name);

// Whether name is one the default book gives: "Player N" with N from 1 to
// 100, no sign, no leading zero.
bool IsDefaultName(std::string_view name);

// Whether a row is in use: a row whose name is still one the default book
// gives ("Player 1" to "Player 100") and that holds no time on any level is
// an empty place, which the exports and the site leave out.
bool RowInUse(const Book& book, int row);

// Writes text (at most 15 characters of it) and a terminator into the field.
// The bytes after the terminator keep what they held.
void SetName(PlayerName& name, std::string_view text);

// The cursor player (the row in the cursor column, which the player-mode
// commands change) and the cursor level of the player view.
inline std::uint8_t CursorPlayer(const Book& book) { return book.ShownPlayers[book.CursorColumn]; }
inline std::uint8_t& CursorPlayer(Book& book) { return book.ShownPlayers[book.CursorColumn]; }
inline std::uint8_t CursorLevel(const Book& book) { return book.CursorRow + book.FirstRowLevel; }

// Establishes the Book's range invariant (a damaged or foreign store file can
// hold anything): each view-state byte out of range goes to the nearest value
// in range, RatingMode above 1 to 0.
void ClampViewState(Book& book);

// Whether the book keeps the range invariant: what ClampViewState would
// leave as it is.
bool ViewStateInRange(const Book& book);

// The range invariant checked where it can break: where a Book comes in from
// outside (the store file's and the journal's decoder) and where a command
// ends (each key in the loop, the import of varnatek import). In the
// sanitizer build (VARNATEK_CHECK_INVARIANTS) a book out of range ends the
// program at once with where on the error stream, as a failed assert does;
// in the others the check is compiled out.
#ifdef VARNATEK_CHECK_INVARIANTS
void CheckViewStateInRange(const Book& book, const char* where);
#else
inline void CheckViewStateInRange(const Book&, const char*) {}
#endif

}  // namespace varnatek
