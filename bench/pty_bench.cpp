// The terminal measurement: the real varnatek binary on a pty of 80x50 (and,
// for the window onto the screen, 80x24) with a busy book, beside the floor
// and the naive repaint of the same frames, a program that only echoes keys,
// and a minimal ncursesw program. Prints one tab-separated row per figure
// (measure, varnatek, peer, peer is, ratio, target, result) for bench/run.sh;
// the absolute times go to stderr.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_loop.h"
#include "book/book.h"
#include "book/store_file.h"
#include "busy_book.h"
#include "files/file_io.h"
#include "frame_cost.h"
#include "support/pty_driver.h"
#include "support/temp_dir.h"
#include "terminal/console.h"
#include "terminal/key_decoder.h"
#include "terminal/window.h"

namespace varnatek::bench {
namespace {

using std::chrono::milliseconds;
using testing::PtyDriver;
using Clock = PtyDriver::Clock;

// No byte for this long ends the output for a key. The program writes a
// frame with one write(); the pty may hand it over in pieces, but never with
// a pause anywhere near this.
constexpr milliseconds kQuiet(100);

// A key as the terminal sends it and as the program reads it.
struct MeasuredKey {
  std::string_view name;
  std::string_view bytes;
  std::vector<std::uint8_t> dos;
  std::optional<double> target;  // the most bytes allowed, as a multiple of the floor
};

const std::vector<MeasuredKey>& MeasuredKeys() {
  static const std::vector<MeasuredKey> keys = {
      {"cursor move (Down)", "\x1b[B", {kExtended, kScanDown}, 1.2},
      {"PgDn", "\x1b[6~", {kExtended, kScanPgDn}, 1.2},
      {"rating mode (d)", "d", {'d'}, std::nullopt},
      {"next player (+)", "+", {'+'}, 1.2},
  };
  return keys;
}

// ---------------------------------------------------------------------------
// The programs on a pty of 80x50

constexpr unsigned short kColumns = Screen::kColumns;
constexpr unsigned short kRows = Screen::kRows;

// A key the pty would not take leaves every later figure wrong.
void Send(PtyDriver& session, std::string_view bytes) {
  if (!session.started() || !session.Write(bytes)) throw std::runtime_error("cannot write to the pty");
}

// What the program wrote for one key (or at start): the bytes, and the time
// the last of them was read.
struct Output {
  std::string bytes;
  Clock::time_point last_byte;
};

Output ReadAnswer(PtyDriver& session, milliseconds quiet) {
  Output out;
  out.bytes = session.ReadUntilQuiet(quiet);
  out.last_byte = session.last_byte_time();
  return out;
}

// Sends the keys that end the program and reaps it. A program that does
// not end on its keys is stopped: its figures then show an exit status of
// 128 + 9.
struct Exit {
  int status = -1;
  rusage usage{};
};

Exit Quit(PtyDriver& session, std::string_view quit_keys) {
  Send(session, quit_keys);
  Exit exit;
  exit.status = session.Finish(std::chrono::seconds(10));
  exit.usage = session.usage();
  return exit;
}

// ---------------------------------------------------------------------------
// Output rows

std::string Fixed(double value, int decimals = 2) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Set when a figure could not be taken: a program gave no output, or ended
// badly. The rows still come, and the exit status says so.
bool measurement_failed = false;

void Fail(const std::string& why) {
  std::fprintf(stderr, "measurement failed: %s\n", why.c_str());
  measurement_failed = true;
}

void Row(const std::string& measure, const std::string& varnatek, const std::string& peer,
         const std::string& peer_is, std::optional<double> ratio, std::optional<double> target) {
  if (ratio && !std::isfinite(*ratio)) ratio.reset();
  const std::string ratio_text = ratio ? Fixed(*ratio) : "-";
  const std::string target_text = target ? "<= " + Fixed(*target, 1) : "-";
  const std::string result = !ratio              ? (target ? "NOT MEASURED" : "-")
                             : !target           ? "-"
                             : *ratio <= *target ? "held"
                                                 : "MISSED";
  std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", measure.c_str(), varnatek.c_str(), peer.c_str(),
              peer_is.c_str(), ratio_text.c_str(), target_text.c_str(), result.c_str());
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// The book directory

class BookDirectory {
 public:
  BookDirectory() { std::filesystem::create_directory(path()); }
  std::filesystem::path path() const { return scratch_.path() / "book"; }

  // The busy book, as it stood before any run changed it at its exit.
  void Reset() const {
    const auto bytes = EncodeStoreFile(MakeBusyBook());
    if (!ReplaceFile(path() / kStoreFileName, bytes)) std::abort();
  }

 private:
  testing::TempDir scratch_;
};

// ---------------------------------------------------------------------------
// The frames the program presents, drawn in-process by the same command loop

class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(std::deque<std::uint8_t> codes) : codes_(std::move(codes)) {}
  Screen& screen() override { return screen_; }
  void Bell() override {}
  void Present() override { frames_.push_back(screen_); }
  varnatek::Key ReadKey() override {
    const std::uint8_t code = Pop();
    if (code != kExtended) return {code, false};
    return {Pop(), true};
  }
  const std::vector<Screen>& frames() const { return frames_; }

 private:
  std::uint8_t Pop() {
    if (codes_.empty()) return kEsc;
    const std::uint8_t code = codes_.front();
    codes_.pop_front();
    return code;
  }

  Screen screen_;
  std::deque<std::uint8_t> codes_;
  std::vector<Screen> frames_;
};

// The first frame, then the frame after each key.
std::vector<Screen> PresentedFrames(const BookDirectory& dir, std::deque<std::uint8_t> codes) {
  RecordingConsole console(std::move(codes));
  console.screen().SetCursorHidden(1);
  Book book = DecodeStoreFile(EncodeStoreFile(MakeBusyBook()));
  ViewState view;
  RunCommandLoop(book, view, console, dir.path());
  return console.frames();
}

// ---------------------------------------------------------------------------
// Bytes per key

struct Programs {
  std::string varnatek, echo, minimal;
};

void MeasureBytes(const Programs& programs, const BookDirectory& dir, const std::string& term) {
  const auto codes = LoadTerminalCodes(term);
  if (!codes) {
    std::fprintf(stderr, "%s: not in terminfo, skipped\n", term.c_str());
    return;
  }
  std::deque<std::uint8_t> codes_in;
  for (const MeasuredKey& key : MeasuredKeys())
    codes_in.insert(codes_in.end(), key.dos.begin(), key.dos.end());
  const std::vector<Screen> frames = PresentedFrames(dir, codes_in);

  dir.Reset();
  PtyDriver session({programs.varnatek}, dir.path(), term, kColumns, kRows);
  const Output first = ReadAnswer(session, kQuiet);
  std::vector<std::string> outputs;
  for (const MeasuredKey& key : MeasuredKeys()) {
    Send(session, key.bytes);
    outputs.push_back(ReadAnswer(session, kQuiet).bytes);
  }
  const Exit exit = Quit(session, "\x1b");
  if (exit.status != 0) Fail(term + ": varnatek ended with status " + std::to_string(exit.status));
  if (first.bytes.empty()) Fail(term + ": varnatek drew nothing");

  PaintState floor_state, naive_state;
  const std::size_t first_floor = FirstFrameFloorBytes(*codes, frames[0], floor_state);
  const std::size_t first_naive = RepaintBytes(*codes, frames[0], naive_state);
  // What the program sends before it first clears the screen sets the
  // terminal up (alternate screen, keypad mode, cursor): counted with the
  // first frame, and told apart in case it grows large.
  const std::size_t setup = std::min(first.bytes.find(codes->clear), first.bytes.size());
  const std::string label = " (" + term + ")";
  Row("Bytes, first frame" + label, std::to_string(first.bytes.size()), std::to_string(first_floor),
      "floor: a clear, then the cells that differ; naive repaint " + std::to_string(first_naive) +
          "; set-up strings " + std::to_string(setup) + " of the program's",
      double(first.bytes.size()) / first_floor, 1.1);
  for (std::size_t k = 0; k < MeasuredKeys().size(); ++k) {
    const MeasuredKey& key = MeasuredKeys()[k];
    const std::size_t floor = FloorBytes(*codes, frames[k], frames[k + 1], floor_state);
    const std::size_t naive = RepaintBytes(*codes, frames[k + 1], naive_state);
    const std::size_t sent = outputs[k].size();
    if (sent == 0) Fail(term + ": no output for " + std::string(key.name));
    Row("Bytes, " + std::string(key.name) + label, std::to_string(sent), std::to_string(floor),
        "floor: the cells that differ; naive repaint " + std::to_string(naive),
        floor == 0 ? 0.0 : double(sent) / floor, key.target);
  }
}

// ---------------------------------------------------------------------------
// Bytes per key through a window on 80x24

constexpr unsigned short kWindowRows = 24;

// A key on 80x24: the view takes it, or (where the screen leaves the scroll
// keys free) the window does. Only the keys with a name are reported; the
// others bring the window to where a measured key starts.
struct WindowKey {
  std::string_view name;
  std::string_view bytes;
  std::vector<std::uint8_t> dos;
  std::optional<WindowMove> window_move;
};

std::vector<WindowKey> WindowKeys() {
  const WindowKey down{"", "\x1b[B", {kExtended, kScanDown}, std::nullopt};
  // The cursor down the first level rows on 24 rows, until the band scrolls
  // with it (with the margin of two rows beyond the cursor, it has scrolled
  // already); the measured Down is then a one-row scroll at the edge.
  std::vector<WindowKey> keys(16, down);
  keys.push_back({"80x24, cursor Down at the window's edge", "\x1b[B", {kExtended, kScanDown}, std::nullopt});
  keys.push_back({"80x24, PgDn", "\x1b[6~", {kExtended, kScanPgDn}, std::nullopt});
  keys.push_back({"", "m", {'m'}, std::nullopt});
  keys.push_back({"80x24, Down in the multiplayer view", "\x1b[B", {}, WindowMove::kLineDown});
  keys.push_back({"80x24, PgDn in the multiplayer view", "\x1b[6~", {}, WindowMove::kPageDown});
  return keys;
}

// The images the terminal should show: the first, then one after each key,
// through a window kept as the program keeps it.
struct WindowFrame {
  Screen image;
  WindowLayout layout;
};

std::vector<WindowFrame> WindowFrames(const BookDirectory& dir, const std::vector<WindowKey>& keys) {
  std::deque<std::uint8_t> codes;
  for (const WindowKey& key : keys) codes.insert(codes.end(), key.dos.begin(), key.dos.end());
  const std::vector<Screen> frames = PresentedFrames(dir, codes);
  Window window;
  std::vector<WindowFrame> shown;
  std::size_t frame = 0;
  const auto show = [&](const Screen& screen) {
    WindowFrame next;
    next.layout = window.Fit(screen.needs(), kWindowRows);
    ComposeWindow(screen, next.layout, next.image);
    shown.push_back(next);
  };
  show(frames[frame]);
  for (const WindowKey& key : keys) {
    if (key.window_move) {
      window.Move(*key.window_move, frames[frame].needs(), kWindowRows);
    } else {
      ++frame;
    }
    show(frames[frame]);
  }
  return shown;
}

void MeasureWindowBytes(const Programs& programs, const BookDirectory& dir, const std::string& term) {
  auto codes = LoadTerminalCodes(term);
  if (!codes) return;  // said once by MeasureBytes
  const std::vector<WindowKey> keys = WindowKeys();
  const std::vector<WindowFrame> frames = WindowFrames(dir, keys);

  dir.Reset();
  PtyDriver session({programs.varnatek}, dir.path(), term, kColumns, kWindowRows);
  const Output first = ReadAnswer(session, kQuiet);
  std::vector<std::string> outputs;
  for (const WindowKey& key : keys) {
    Send(session, key.bytes);
    outputs.push_back(ReadAnswer(session, kQuiet).bytes);
  }
  const Exit exit = Quit(session, "\x1b");
  if (exit.status != 0) Fail(term + ": varnatek on 80x24 ended with status " + std::to_string(exit.status));
  if (first.bytes.empty()) Fail(term + ": varnatek drew nothing on 80x24");

  PaintState floor_state;
  FirstFrameFloorBytes(*codes, frames[0].image, floor_state);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto scroll = BandScroll(frames[k].layout, frames[k + 1].layout);
    const std::size_t floor =
        WindowFloorBytes(*codes, frames[k].image, frames[k + 1].image, scroll, kWindowRows, floor_state);
    if (keys[k].name.empty()) continue;
    const std::size_t sent = outputs[k].size();
    if (sent == 0) Fail(term + ": no output for " + std::string(keys[k].name));
    Row("Bytes, " + std::string(keys[k].name) + " (" + term + ")", std::to_string(sent),
        std::to_string(floor),
        scroll ? "floor: the cells that differ, or one scroll of the rows that move and then those"
               : "floor: the cells that differ",
        floor == 0 ? 0.0 : double(sent) / floor, 1.2);
  }
}

// ---------------------------------------------------------------------------
// Key-to-frame latency

struct Percentiles {
  double p50 = 0, p99 = 0;  // microseconds
};

Percentiles Percentile(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto at = [&values](double q) { return values[static_cast<std::size_t>(q * (values.size() - 1))]; };
  return {at(0.50), at(0.99)};
}

// The time from writing a key to the last byte of the answer to it (not the
// end of the quiet period after it); nullopt when nothing came.
std::optional<double> KeyToAnswer(PtyDriver& session, std::string_view key, milliseconds quiet) {
  const auto written = Clock::now();
  Send(session, key);
  const Output out = ReadAnswer(session, quiet);
  if (out.bytes.empty()) return std::nullopt;
  return std::chrono::duration<double, std::micro>(out.last_byte - written).count();
}

double ProcessorMicros(const rusage& usage) {
  const auto micros = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// Down and Up by turns, each key to the program and then the same key to the
// echo program, so that both meet the same moments of a busy machine.
void MeasureLatency(const Programs& programs, const BookDirectory& dir, int keys, milliseconds quiet) {
  const std::string term = "xterm-256color";
  dir.Reset();
  PtyDriver program({programs.varnatek}, dir.path(), term, kColumns, kRows);
  program.ReadUntilQuiet(kQuiet);
  PtyDriver echo({programs.echo}, dir.path(), term, kColumns, kRows);
  echo.ReadUntilQuiet(kQuiet);  // its "ready" once the tty is raw

  std::vector<double> program_micros, echo_micros;
  for (int i = 0; i < keys; ++i) {
    const std::string_view key = i % 2 == 0 ? "\x1b[B" : "\x1b[A";
    if (const auto t = KeyToAnswer(program, key, quiet)) program_micros.push_back(*t);
    if (const auto t = KeyToAnswer(echo, key, quiet)) echo_micros.push_back(*t);
  }
  const Exit program_exit = Quit(program, "\x1b");
  const Exit echo_exit = Quit(echo, "q");
  const auto answered = std::min(program_micros.size(), echo_micros.size());
  if (answered < static_cast<std::size_t>(keys)) Fail("keys without an answer");
  if (answered == 0) return;

  const Percentiles varnatek = Percentile(program_micros);
  const Percentiles peer = Percentile(echo_micros);
  std::fprintf(stderr,
               "latency over %d keys: varnatek p50 %.0f us, p99 %.0f us; echo p50 %.0f us, p99 %.0f us\n"
               "processor time per key, start-up included: varnatek %.0f us, echo %.0f us\n",
               keys, varnatek.p50, varnatek.p99, peer.p50, peer.p99,
               ProcessorMicros(program_exit.usage) / keys, ProcessorMicros(echo_exit.usage) / keys);
  const std::string over = " (" + std::to_string(keys) + " cursor keys)";
  Row("Key to frame, p50" + over, "-", "-", "a program that echoes each key", varnatek.p50 / peer.p50, 1.5);
  Row("Key to frame, p99" + over, "-", "-", "a program that echoes each key", varnatek.p99 / peer.p99, 1.5);
}

// ---------------------------------------------------------------------------
// Start-up and memory

struct StartFigures {
  double start_ms = 0;  // the median, to the last byte of the first frame
  long max_rss_kb = 0;  // the median
};

StartFigures MeasureStarts(const std::string& binary, const BookDirectory& dir, int runs) {
  std::vector<double> starts;
  std::vector<long> rss;
  for (int i = 0; i < runs; ++i) {
    dir.Reset();
    PtyDriver session({binary}, dir.path(), "xterm-256color", kColumns, kRows);
    const Output first = ReadAnswer(session, kQuiet);
    const Exit exit = Quit(session, "\x1b");
    if (first.bytes.empty() || exit.status != 0) {
      Fail(binary + " did not start and end cleanly (status " + std::to_string(exit.status) + ")");
      continue;
    }
    starts.push_back(
        std::chrono::duration<double, std::milli>(first.last_byte - session.start_time()).count());
    rss.push_back(exit.usage.ru_maxrss);
  }
  if (starts.empty()) return {};
  std::sort(starts.begin(), starts.end());
  std::sort(rss.begin(), rss.end());
  return {starts[starts.size() / 2], rss[rss.size() / 2]};
}

void MeasureStartUp(const Programs& programs, const BookDirectory& dir, int runs) {
  const StartFigures varnatek = MeasureStarts(programs.varnatek, dir, runs);
  const StartFigures minimal = MeasureStarts(programs.minimal, dir, runs);
  std::fprintf(stderr,
               "start-up (median of %d): varnatek %.1f ms, %ld KB; minimal ncursesw %.1f ms, %ld KB\n", runs,
               varnatek.start_ms, varnatek.max_rss_kb, minimal.start_ms, minimal.max_rss_kb);
  const std::string peer = "a minimal ncursesw program";
  Row("Start-up to the first frame", "-", "-", peer, varnatek.start_ms / minimal.start_ms, 1.5);
  Row("Peak RSS, KB", std::to_string(varnatek.max_rss_kb), std::to_string(minimal.max_rss_kb), peer,
      double(varnatek.max_rss_kb) / double(minimal.max_rss_kb), 1.5);
}

int Usage() {
  std::fprintf(stderr,
               "usage: varnatek_pty_bench VARNATEK ECHO MINIMAL [--keys N] [--starts N] [--quiet-ms N]\n"
               "  VARNATEK  the program; ECHO, MINIMAL  the peers built beside this tool\n");
  return 2;
}

}  // namespace
}  // namespace varnatek::bench

int main(int argc, char** argv) {
  using namespace varnatek::bench;
  if (argc < 4) return Usage();
  const auto absolute = [](const char* p) { return std::filesystem::absolute(p).string(); };
  Programs programs{absolute(argv[1]), absolute(argv[2]), absolute(argv[3])};
  int keys = 1000, starts = 15;
  int quiet_ms = 25;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (value <= 0) return Usage();
    if (option == "--keys") {
      keys = value;
    } else if (option == "--starts") {
      starts = value;
    } else if (option == "--quiet-ms") {
      quiet_ms = value;
    } else {
      return Usage();
    }
  }
  for (const auto& p : {programs.varnatek, programs.echo, programs.minimal}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "cannot run %s\n", p.c_str());
      return 2;
    }
  }
  const BookDirectory dir;
  for (const std::string term : {"xterm-256color", "tmux-256color"}) {
    MeasureBytes(programs, dir, term);
    MeasureWindowBytes(programs, dir, term);
  }
  MeasureLatency(programs, dir, keys, std::chrono::milliseconds(quiet_ms));
  MeasureStartUp(programs, dir, starts);
  return measurement_failed ? 1 : 0;
}
