// The default book and the rules every name field follows.
#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace varnatek {

// A new Book is all zeros, so only the presets, names and shown columns need filling in.
Book MakeDefaultBook() {
  Book book;
  for (int p = 0; p < kPlayerCount; ++p) {
    for (auto& preset : book.ShowPresets) preset[p] = 1;
    SetName(book.PlayerNames[p], "Player " + std::to_string(p + 1));
  }
  book.ShownPlayers = {0, 1, 2};
  return book;
}

std::string_view NameText(const PlayerName& name) {
  // The search stops after 15 bytes; with no NUL among them the result is null and the length
  // becomes 15.
  const char* end = static_cast<const char*>(std::memchr(name.data(), 0, kNameMaxLength));
  const std::size_t length = end ? static_cast<std::size_t>(end - name.data()) : kNameMaxLength;
  return {name.data(), length};
}

bool IsDefaultName(std::string_view name) {
  constexpr std::string_view kPrefix = "Player ";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view digits = name.substr(kPrefix.size());
  if (digits.empty() || digits.size() > 3 || digits[0] == '0') return false;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number <= kPlayerCount;
}

bool RowInUse(const Book& book, int row) {
  const TimeRow& times = book.TimeTable[row];
  const bool has_time =
      std::any_of(times.begin(), times.begin() + kLevelCount, [](std::uint32_t t) { return t != 0; });
  return has_time || !IsDefaultName(NameText(book.PlayerNames[row]));
}

void SetName(PlayerName& name, std::string_view text) {
  // Capping at 15 keeps the terminator inside the 16-byte field, at index 15 at the latest.
  const std::size_t length = std::min<std::size_t>(text.size(), kNameMaxLength);
  std::memcpy(name.data(), text.data(), length);
  name[length] = '\0';
}

bool ViewStateInRange(const Book& book) {
  return book.CursorColumn <= kLastCursorColumn && book.ReferenceColumn <= kLastCursorColumn &&
         book.CursorRow <= kLastCursorRow && book.FirstRowLevel <= kLastFirstRowLevel &&
         book.CurrentLevel <= kLastLevel &&
         std::all_of(book.ShownPlayers.begin(), book.ShownPlayers.end(),
                     [](std::uint8_t player) { return player <= kLastPlayer; }) &&
         book.RatingMode <= 1;
}

#ifdef VARNATEK_CHECK_INVARIANTS
void CheckViewStateInRange(const Book& book, const char* where) {
  if (ViewStateInRange(book)) return;
  std::fprintf(stderr, "varnatek: the book's view state is out of range %s\n", where);
  std::abort();
}
#endif

void ClampViewState(Book& book) {
  // MultiplayerMode needs nothing: any value other than 0 already means multiplayer.
  book.CursorColumn = std::min(book.CursorColumn, kLastCursorColumn);
  book.ReferenceColumn = std::min(book.ReferenceColumn, kLastCursorColumn);
  book.CursorRow = std::min(book.CursorRow, kLastCursorRow);
  // With CursorRow at most 39, this bound keeps their sum, the cursor level, below kLevelCount.
  book.FirstRowLevel = std::min(book.FirstRowLevel, kLastFirstRowLevel);
  book.CurrentLevel = std::min(book.CurrentLevel, kLastLevel);
  // Columns are clamped separately, so 150 and 200 both become player 99.
  for (auto& player : book.ShownPlayers) player = std::min(player, kLastPlayer);
  if (book.RatingMode > 1) book.RatingMode = 0;
}

}  // namespace varnatek
