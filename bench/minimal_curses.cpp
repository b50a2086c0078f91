// The start-up peer: the least an ncursesw program does to show one 80x50
// screen like the program's (text in a few colours on every row) and wait
// for a key.
#include <clocale>
#include <cstdio>

#define NCURSES_NOMACROS
#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  const short colours[] = {COLOR_WHITE, COLOR_YELLOW, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_BLUE};
  for (short i = 0; i < 6; ++i) init_pair(static_cast<short>(i + 1), colours[i], COLOR_BLACK);
  for (int row = 0; row < 50; ++row) {
    char text[81];
    std::snprintf(text, sizeof text, "%2d INT      Racer%03d      1:%02d.%02d      +0.%02d  %3d%%  row %-22d", row + 1,
                  row + 1, row % 60, row, row, 100 + row, row);
    attrset(COLOR_PAIR(row % 6 + 1));
    mvaddnstr(row, 0, text, 79);
  }
  refresh();
  getch();
  curs_set(1);
  endwin();
  return 0;
}
