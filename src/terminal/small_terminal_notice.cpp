// The small-terminal notice, laid out on the terminal's own size.
#include "terminal/small_terminal_notice.h"

#include <algorithm>
#include <string>

#include "terminal/window.h"

namespace varnatek {

// Tells the user the size needed and the size found, in lines centred on the terminal, with an
// origin that halves the spare rows and columns: 100 columns by 60 rows give {5, 10}, and a
// terminal smaller than the screen gives zeros.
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
  DrawCentredLines(screen, lines, columns, rows, NoticeOrigin(columns, rows));
}

}  // namespace varnatek
