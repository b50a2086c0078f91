// The store file's text form for diffs.
#include "exchange/book_text.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "book/script_form.h"

namespace varnatek {

std::string BookText(const Book& book) {
  std::vector<std::pair<std::string_view, int>> players;
  for (int row = kRecordRowCount; row < kPlayerCount; ++row)
    if (RowInUse(book, row)) players.emplace_back(NameText(book.PlayerNames[row]), row);
  std::sort(players.begin(), players.end());
  for (int row = kRecordRowCount - 1; row >= 0; --row)
    players.insert(players.begin(), {NameText(book.PlayerNames[row]), row});
  std::string text;
  for (const auto& [name, row] : players) {
    const std::string shown = ScriptName(name);
    text += shown + (row < kRecordRowCount ? "\trecord row " : "\trow ") + std::to_string(row + 1) + '\n';
    for (int level = 0; level < kLevelCount; ++level)
      if (const std::uint32_t time = book.TimeTable[row][level])
        text += shown + '\t' + ScriptLevel(level) + '\t' + ScriptTime(time) + '\n';
  }
  return text;
}

}  // namespace varnatek
