// The ncursesw console: ncurses sets up the terminal (terminfo, tty modes,
// the alternate screen, the cursor shape) and gives it back; the frames and
// the keys go past it. Output is the difference between the last frame and
// the Screen, built from terminfo strings, because ncurses' own refresh sends
// far more than the changed cells. Input is read from the tty and decoded by
// KeyDecoder, because the key wait must also watch for signals and for the
// end of input, which ncurses' getch can do only by spinning or missing them.
#include "terminal/tty/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#define NCURSES_NOMACROS
#include <curses.h>

#include "files/cp437.h"
#include "terminal/frame_output.h"
#include "terminal/key_decoder.h"
#include "terminal/signal_pipe.h"
#include "terminal/small_terminal_notice.h"
#include "terminal/tty/terminfo.h"
#include "terminal/window.h"

namespace varnatek {
namespace {

constexpr int kEscapeDelayMs = 25;
constexpr char kBel = '\a';

// The signals whose default is to end the process and that come from outside
// (a user, a timer, a closed pipe): each ends the program as SIGTERM does, with
// the terminal given back. The faults of the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) keep their default; SIGXFSZ is
// ignored, so that a file-size limit shows as a failed write. The real-time
// signals are added at start-up, as their range is known only then.
constexpr int kEndingSignals[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kScreenSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

bool EndsTheProgram(int signal_number) {
  for (const int s : kEndingSignals) {
    if (s == signal_number) return true;
  }
  return signal_number >= SIGRTMIN && signal_number <= SIGRTMAX;
}

// The signals the key wait answers come through the process's signal pipe,
// so that poll() sees them together with the keys. A read or write that a
// signal interrupts is not restarted: the key wait looks at the pipe next.
bool InstallSignalHandlers() {
  SignalPipe* pipe = SignalPipe::Get();
  if (pipe == nullptr) return false;
  for (const int s : kEndingSignals) pipe->Catch(s, false);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) pipe->Catch(s, false);
  for (const int s : kScreenSignals) pipe->Catch(s, false);
  return true;
}

// ncursesw draws line glyphs as blanks or ASCII outside a UTF-8 locale, and
// the glyphs go out as UTF-8 whatever the environment says.
void SelectUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

// Sends bytes to the terminal whole, waiting where it is slow to take them.
void SendToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
    } else {
      return;  // the terminal is gone; the next key wait finds out
    }
  }
}

}  // namespace

struct Terminal::Impl {
  SCREEN* curses = nullptr;
  Screen screen;
  TerminalCodes codes;
  ShownFrame shown;
  KeyDecoder decoder;
  Screen notice;
  int rows = 0;
  int columns = 0;
  bool notice_shown = false;
  bool repaint = true;
  int cursor_visibility = -1;  // as last given to curs_set
  bool restored = false;
  // Below 50 rows the terminal shows a window onto the screen: its place,
  // the layout last sent, and that layout's image.
  Window window;
  WindowLayout layout;
  Screen image;

  bool LargeEnough() const { return rows >= kSmallestWindowRows && columns >= Screen::kColumns; }
  bool Windowed() const { return rows < Screen::kRows; }

  void UpdateSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
      resize_term(rows, columns);  // so that endwin leaves the cursor on the real last line
    } else {
      rows = LINES;
      columns = COLS;
    }
    // The frame's last row is the terminal's at 50 rows and in a window.
    codes.last_cell_scrolls =
        codes.auto_margin && !codes.newline_glitch && rows <= Screen::kRows && columns == Screen::kColumns;
  }

  void ApplyCursor() {
    const int wanted = screen.cursor_hidden() ? 0 : 1;
    if (wanted == cursor_visibility) return;
    curs_set(wanted);
    cursor_visibility = wanted;
  }

  // Clears the terminal; the frame is then written whole.
  std::string ClearAll() {
    std::string out = codes.colour[kLightGrey] + codes.clear;
    shown.Forget();
    if (codes.erases_in_colour) {  // a clear paints the black background
      for (auto& row : shown.cells) row.fill(Cell{' ', kLightGrey});
    }
    shown.row = shown.column = 0;
    shown.colour = kLightGrey;
    return out;
  }

  void Present() {
    if (!LargeEnough()) {
      if (!notice_shown) ShowNotice();
      return;
    }
    std::string out;
    const bool cleared = repaint || notice_shown;
    if (cleared) out = ClearAll();
    repaint = notice_shown = false;
    if (Windowed()) {
      const WindowLayout next = window.Fit(screen.needs(), rows);
      ComposeWindow(screen, next, image);
      const auto scroll = cleared ? std::nullopt : BandScroll(layout, next);
      out += EmitScrolledFrame(codes, shown, image, next.rows, scroll);
      layout = next;
    } else {
      out += EmitFrameDiff(codes, shown, screen);
    }
    SendToTerminal(out);
    ApplyCursor();
  }

  void ShowNotice() {
    DrawSmallTerminalNotice(notice, columns, rows);
    const ScreenOrigin origin = NoticeOrigin(columns, rows);
    std::string out = ClearAll();
    std::uint8_t colour = kLightGrey;
    // The cells written, run by run: each run reached by an absolute move, as
    // the notice may stand anywhere on a terminal of any size.
    for (int row = 1; row <= Screen::kRows; ++row) {
      bool in_run = false;
      for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = notice.At(column, row);
        if (cell == Cell{}) {
          in_run = false;
          continue;
        }
        if (cell.colour != colour) {
          out += codes.colour[cell.colour];
          colour = cell.colour;
        }
        if (!in_run) out += TerminfoMoveTo(origin.row + row - 1, origin.column + column - 1);
        in_run = true;
        out += GlyphUtf8(cell.ch);
      }
    }
    SendToTerminal(out);
    curs_set(0);
    cursor_visibility = 0;
    notice_shown = true;
  }

  // Draws again from nothing: after a resize or a return to the foreground,
  // the terminal may show anything.
  void Redraw() {
    UpdateSize();
    repaint = true;
    notice_shown = false;
    Present();
  }

  void Suspend() {
    SendToTerminal(codes.reset + codes.keypad_off);
    curs_set(1);
    endwin();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Running again.
    SignalPipe::Get()->Catch(SIGTSTP, false);
    refresh();  // back to program mode and the full screen
    Resume();
  }

  void Resume() {
    reset_prog_mode();
    SendToTerminal(codes.keypad_on);
    cursor_visibility = -1;
    Redraw();
  }

  void TakeSignals() {
    while (const std::optional<int> received = SignalPipe::Get()->Take()) {
      if (EndsTheProgram(*received)) throw ProgramInterrupted{EndCause::kSignal, *received};
      switch (*received) {
        case SIGWINCH:
          Redraw();
          break;
        case SIGTSTP:
          Suspend();
          break;
        case SIGCONT:
          Resume();
          break;
      }
    }
  }

  void ReadInput() {
    char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input, or the terminal hung up (EIO): nobody is left to answer.
    throw ProgramInterrupted{EndCause::kEndOfInput};
  }

  Key WaitForKey() {
    for (;;) {
      // Keys already read come first; a signal that came meanwhile keeps the
      // pipe readable, so the next wait answers it at once.
      if (auto key = decoder.Next()) return *key;
      pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe::Get()->fd(), POLLIN, 0}};
      const int ready = poll(watched, 2, decoder.Waiting() ? kEscapeDelayMs : -1);
      if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        throw ProgramInterrupted{EndCause::kEndOfInput};
      }
      if (watched[1].revents != 0) {
        TakeSignals();
        continue;
      }
      if (ready == 0) {
        decoder.Expire();
        continue;
      }
      if (watched[0].revents != 0) ReadInput();
    }
  }

  void Leave(bool keep_screen) {
    if (restored) return;
    restored = true;
    SendToTerminal(codes.reset + codes.keypad_off);
    ApplyCursor();
    endwin();
    if (codes.alternate_screen) {
      if (keep_screen && LargeEnough() && !notice_shown) {
        // What the terminal showed: the window where there was one.
        const bool wraps = codes.auto_margin && !codes.newline_glitch && columns == Screen::kColumns;
        SendToTerminal(Windowed() ? EmitFramePrint(codes, image, wraps, layout.rows)
                                  : EmitFramePrint(codes, screen, wraps));
      }
    } else {
      SendToTerminal("\n");  // the screen stays; the shell's prompt goes below it
    }
    delscreen(curses);
    curses = nullptr;
  }
};

Result<std::unique_ptr<Terminal>, std::string> Terminal::Open() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return std::string("TERM is not set, so the terminal type is not known");
  SelectUtf8Locale();
  // Before newterm, so that ncurses keeps its own handlers out: they would
  // exit with status 1 and leave the terminal raw.
  if (!InstallSignalHandlers()) return std::string("cannot set up the signal pipe: ") + std::strerror(errno);
  auto impl = std::make_unique<Impl>();
  impl->curses = newterm(nullptr, stdout, stdin);
  if (impl->curses == nullptr) {
    // Newer terminals (kitty, alacritty, foot, wezterm) name types that only
    // the fuller terminfo database knows; the user is told both ways on.
    return std::string("unknown terminal type \"") + term +
           "\": install ncurses-term for more terminal types, or run varnatek with TERM=xterm-256color";
  }
  if (TerminfoString("cup") == nullptr || TerminfoString("clear") == nullptr) {
    endwin();
    delscreen(impl->curses);
    return std::string("terminal type \"") + term + "\" cannot place the cursor";
  }
  raw();  // Ctrl-C arrives as a key
  noecho();
  nonl();     // Enter arrives as CR
  refresh();  // sends what newterm queued (the switch to the alternate screen)

  impl->codes = TerminalCodesFromTerminfo();
  impl->decoder.AddTerminfoKeys(TerminfoString);
  SendToTerminal(impl->codes.keypad_on);
  impl->UpdateSize();
  return std::unique_ptr<Terminal>(new Terminal(std::move(impl)));
}

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() { impl_->Leave(false); }

Screen& Terminal::screen() { return impl_->screen; }

void Terminal::Present() { impl_->Present(); }

Key Terminal::ReadKey() {
  Impl& t = *impl_;
  for (;;) {
    const Key key = t.WaitForKey();
    if (!key.extended && key.code == kCtrlC) throw ProgramInterrupted{EndCause::kCtrlCKey};
    if (!key.extended && key.code == kCtrlZ) {
      // As the shell's job control expects of every program: stop until fg.
      t.Suspend();
      continue;
    }
    // While the notice is up only Esc reaches the program: it does there
    // what it does on the screen the notice stands for.
    if (!t.LargeEnough() && (key.extended || key.code != kEsc)) continue;
    return key;
  }
}

bool Terminal::ScrollWindow(WindowMove move) {
  Impl& t = *impl_;
  if (!t.Windowed() || !t.LargeEnough()) return false;
  t.window.Move(move, t.screen.needs(), t.rows);
  return true;
}

// The terminal's own bell, which it shows as its user has set it up (a
// sound, a flash, a mark on the window), sent on the frames' way and at once.
void Terminal::Bell() { SendToTerminal(std::string_view(&kBel, 1)); }

void Terminal::PollInterrupt() {
  Impl& t = *impl_;
  t.TakeSignals();
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) > 0) t.ReadInput();
  // Other keys stay read for the next key wait.
  if (t.decoder.Holds(Key{kCtrlC, false})) throw ProgramInterrupted{EndCause::kCtrlCKey};
  if (t.decoder.Take(Key{kCtrlZ, false})) t.Suspend();
}

void Terminal::Leave() { impl_->Leave(true); }

void Terminal::Restore() { impl_->Leave(false); }

}  // namespace varnatek
