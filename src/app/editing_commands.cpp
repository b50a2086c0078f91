// The editing commands of the player view and the level choice of the
// multiplayer view.
#include "app/editing_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/c_text.h"
#include "views/input_box.h"
#include "views/time_entry.h"

namespace varnatek {
namespace {

// The name field and a typed text as the finder compares them: the text,
// then zero bytes up to 16.
std::array<char, kNameFieldSize> ZeroPadded(std::string_view text) {
  std::array<char, kNameFieldSize> padded{};
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kNameFieldSize), padded.begin());
  return padded;
}

}  // namespace

// The right side of the assignment is evaluated first, so the cell is picked by the cursor as it
// stands when the time entry has ended.
void EnterTime(Console& console, Book& book) {
  book.TimeTable[CursorPlayer(book)][CursorLevel(book)] = ReadTypedTime(console, book);
}

void SetPlayerName(Console& console, Book& book) {
  const std::string text = InputBox(console, "Name", 16);
  SetName(book.PlayerNames[CursorPlayer(book)], text);
}

void RemovePlayer(Console& console, Book& book, bool remove_name) {
  const std::string text = InputBox(console, "Enter name to confirm", 16);
  const std::uint8_t player = CursorPlayer(book);
  if (text != NameText(book.PlayerNames[player])) return;
  // The row holds the total slots as well as the levels, so the fill empties these too.
  book.TimeTable[player].fill(0);
  if (remove_name) book.PlayerNames[player].fill('\0');
}

int FindPlayerRow(const Book& book, std::string_view text) {
  // Zero padding makes an exact name win over a longer one: for "Al", a row named "Al" matches at
  // the full field length, while "Alan" in a lower row matches only at 2. An empty text finds the
  // lowest row with an empty name.
  const auto wanted = ZeroPadded(text);
  std::array<std::array<char, kNameFieldSize>, kPlayerCount> names;
  for (int p = 0; p < kPlayerCount; ++p) names[p] = ZeroPadded(NameText(book.PlayerNames[p]));
  // Lengths run from longest to shortest and rows upwards within each, so the first hit is already
  // the best row.
  for (int length = kNameFieldSize; length >= 1; --length)
    for (int p = 0; p < kPlayerCount; ++p)
      if (std::memcmp(wanted.data(), names[p].data(), length) == 0) return p;
  return -1;
}

void FindPlayer(Console& console, Book& book) {
  const int row = FindPlayerRow(book, InputBox(console, "Find Player", 16));
  if (row >= 0) CursorPlayer(book) = static_cast<std::uint8_t>(row);
}

void GotoLevel(Console& console, Book& book) {
  const long n = LeadingNumber(InputBox(console, "Goto level", 2));
  // The typed level counts from 1 and CurrentLevel from 0, so 5 is stored as 4. The range is
  // checked on the long, before the cast to a byte could wrap it.
  book.CurrentLevel = (n >= 1 && n <= kLastLevel + 1) ? static_cast<std::uint8_t>(n - 1) : 0;
}

}  // namespace varnatek
