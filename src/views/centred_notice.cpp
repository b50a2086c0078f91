/*
 * Clears the screen, prints the lines centred both ways and makes them the focus; lines that would
 * pass the last row are dropped.
 */
#include "views/centred_notice.h"

#include <algorithm>

namespace varnatek {

void DrawCentredNotice(Screen& screen, std::span<const std::string> lines) {
  screen.Clear();
  screen.SetColour(kBrightWhite);
  const int count = static_cast<int>(lines.size());
  // Three lines on 50 rows give top 23, so they stand on rows 24 to 26.
  const int top = std::max(0, (Screen::kRows - count) / 2);
  for (int i = 0; i < count && top + i < Screen::kRows; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    const int left = std::max(0, (Screen::kColumns - static_cast<int>(text.size())) / 2);
    screen.PrintAt(left + 1, top + i + 1, text);
  }
  // The whole notice in view on a terminal of fewer rows.
  if (count > 0) screen.SetFocus({top + 1, std::min(top + count, Screen::kRows)});
}

}  // namespace varnatek
