// The small-terminal notice, laid out on the terminal's own size.
#include "terminal/small_terminal_notice.h"

#include <algorithm>
#include <string>

#include "terminal/window.h"

namespace varnatek {

ScreenOrigin NoticeOrigin(int columns, int rows) {
  return {std::max(0, rows - Screen::kRows) / 2, std::max(0, columns - Screen::kColumns) / 2};
}

void DrawSmallTerminalNotice(Screen& screen, int columns, int rows) {
  const std::string lines[] = {
      "Varnatek needs a terminal of at least " + std::to_string(Screen::kColumns) + "x" +
          std::to_string(kSmallestWindowRows) + ".",
      "This one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
      "Enlarge it to go on; Esc saves and leaves.",
  };
  const ScreenOrigin origin = NoticeOrigin(columns, rows);
  screen.Clear();
  screen.SetColour(kBrightWhite);
  const int top = std::max(0, (rows - 3) / 2);
  for (int i = 0; i < 3 && top + i < rows; ++i) {
    const std::string text = lines[i].substr(0, static_cast<std::size_t>(std::max(0, columns)));
    const int left = std::max(0, (columns - static_cast<int>(text.size())) / 2);
    screen.PrintAt(left - origin.column + 1, top + i - origin.row + 1, text);
  }
}

}  // namespace varnatek
