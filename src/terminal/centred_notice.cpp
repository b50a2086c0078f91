// A notice of a few lines centred on a cleared screen, each line in the
// middle of its row, the whole block in the middle of the screen.
#include "terminal/centred_notice.h"

#include <algorithm>

namespace varnatek {

RowRange DrawCentredLines(Screen& screen, std::span<const std::string> lines, int columns, int rows,
                          ScreenOrigin origin) {
  screen.Clear();
  screen.SetColour(kBrightWhite);
  const int count = static_cast<int>(lines.size());
  const int top = std::max(0, (rows - count) / 2);
  int written = 0;
  for (int i = 0; i < count && top + i < rows; ++i, ++written) {
    // A negative width would otherwise turn into a huge size_t and cut nothing.
    const std::string text =
        lines[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(std::max(0, columns)));
    const int left = std::max(0, (columns - static_cast<int>(text.size())) / 2);
    screen.PrintAt(left - origin.column + 1, top + i - origin.row + 1, text);
  }
  if (written == 0) return {};
  // Both ends count: 3 lines on 25 rows at origin 0 have top 11 and fill 12 to 14.
  return {top - origin.row + 1, top - origin.row + written};
}

void DrawCentredNotice(Screen& screen, std::span<const std::string> lines) {
  const RowRange written = DrawCentredLines(screen, lines, Screen::kColumns, Screen::kRows);
  if (!written.empty()) screen.SetFocus(written);
}

}  // namespace varnatek
