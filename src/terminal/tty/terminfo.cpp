// Every string the output needs, formed once when the terminal is opened, so
// that no frame waits for terminfo.
#include "terminal/tty/terminfo.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "terminal/parameter_string.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace varnatek {
namespace {

// Turns the terminfo entry ncurses holds into the strings and flags of TerminalCodes. A capability
// is looked up by name, then either stripped of its padding marks as it stands or first expanded
// with numbers, by ParamFormer for the big tables and by Param for single strings.
// TerminalCodesFromTerminfo must fill bold, blink, bold_for_bright and foreground before the
// colour strings, which are joined from them.
std::string Unpadded(const char* value) {
  std::string out;
  if (value == nullptr) return out;
  for (const char* p = value; *p != '\0'; ++p) {
    // "ab$<5>cd" becomes "abcd"; a "$<" that no ">" follows is kept as text.
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// tparm's result lies in a buffer that its next call may overwrite, so it is copied into a string
// at once.
std::string Param(const char* capability, intptr_t a, intptr_t b = 0) {
  if (capability == nullptr) return {};
  return Unpadded(tparm(capability, a, b));
}

// Forms a capability's strings for many parameters: directly where the
// string has the plain form, by tparm otherwise.
class ParamFormer {
 public:
  // Keeps the pointer, not a copy. With nullptr there is no plain form, so each call falls through
  // to Param and gives an empty string.
  explicit ParamFormer(const char* capability)
      : capability_(capability),
        plain_(capability != nullptr ? PlainParameterString::Parse(capability) : std::nullopt),
        padded_(capability != nullptr && std::strstr(capability, "$<") != nullptr) {}
  std::string operator()(int a, int b = 0) const {
    if (!plain_) return Param(capability_, a, b);
    return padded_ ? Unpadded(plain_->Form(a, b).c_str()) : plain_->Form(a, b);
  }

 private:
  const char* capability_;
  std::optional<PlainParameterString> plain_;
  bool padded_;
};

// A one-number capability's strings for 0 to last; none when the type lacks it.
std::vector<std::string> ParamTable(const char* name, int last) {
  std::vector<std::string> table;
  const char* capability = TerminfoString(name);
  if (capability == nullptr) return table;
  const ParamFormer form(capability);
  // Starts at 0 so that the index is the number itself: last = 80 gives 81 strings.
  for (int value = 0; value <= last; ++value) table.push_back(form(value));
  return table;
}

// The PC palette's order of colours differs from the terminal's.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

const char* TerminfoString(const char* name) {
  char* value = tigetstr(name);
  // tigetstr has two failure values, nullptr and -1; callers need to test only for nullptr.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

std::string TerminfoBytes(const char* name) { return Unpadded(TerminfoString(name)); }

std::string TerminfoMoveTo(int row, int column) { return Param(TerminfoString("cup"), row, column); }

TerminalCodes TerminalCodesFromTerminfo() {
  TerminalCodes codes;
  const ParamFormer cup(TerminfoString("cup"));
  codes.moves.ends.reserve(Screen::kRows * Screen::kColumns);
  for (int row = 0; row < Screen::kRows; ++row) {
    // The order must match the index in MoveTo: row 2, column 5 is string 2 * 80 + 5 = 165.
    for (int column = 0; column < Screen::kColumns; ++column) codes.moves.Add(cup(row, column));
  }
  codes.right = ParamTable("cuf", Screen::kColumns);
  codes.column = ParamTable("hpa", Screen::kColumns);
  codes.down = ParamTable("cud", Screen::kRows);
  codes.carriage_return = TerminfoBytes("cr");
  codes.down_one = TerminfoBytes("cud1");
  codes.bold = TerminfoBytes("bold");
  codes.blink = TerminfoBytes("blink");

  const int colours = tigetnum("colors");
  const char* setaf = TerminfoString("setaf");
  const char* setab = TerminfoString("setab");
  const bool has_colour = colours >= 8 && setaf != nullptr;
  // Also true where the number of colours is missing, as tigetnum is then negative.
  codes.bold_for_bright = colours < 16;
  const std::string sgr0 = TerminfoBytes("sgr0");
  const std::string black_background = has_colour && setab != nullptr ? Param(setab, 0) : std::string();
  codes.reset = sgr0 + TerminfoBytes("op");
  for (int fg = 0; fg < 16; ++fg) {
    if (!has_colour) continue;
    // PC colour 9 gives 4 + 8 = 12; with fewer than 16 colours that is cut to 4.
    const int ansi = kPcToAnsi[fg & 7] + (fg & 8);
    codes.foreground[fg] = Param(setaf, codes.bold_for_bright ? ansi & 7 : ansi);
  }
  for (int colour = 0; colour < 32; ++colour) {
    const auto attributes = codes.Split(static_cast<std::uint8_t>(colour));
    std::string& s = codes.colour[colour];
    // Comes first, as it would undo any attribute set before it. Colour 12 then adds bold and
    // foreground[4] where bold stands for bright, otherwise foreground[12] alone.
    s = sgr0;
    if (attributes.bold) s += codes.bold;
    if (attributes.blink) s += codes.blink;
    s += codes.foreground[attributes.foreground];
    s += black_background;
  }

  if (const char* csr = TerminfoString("csr")) {
    const ParamFormer region(csr);
    codes.scroll_regions.ends.reserve(Screen::kRows * Screen::kRows);
    for (int top = 0; top < Screen::kRows; ++top) {
      // The empty strings for bottom < top hold their places, so that top * kRows + bottom finds
      // the right one.
      for (int bottom = 0; bottom < Screen::kRows; ++bottom)
        codes.scroll_regions.Add(bottom >= top ? region(top, bottom) : std::string());
    }
  }
  codes.scroll_forward = TerminfoBytes("ind");
  codes.scroll_reverse = TerminfoBytes("ri");
  codes.delete_line = TerminfoBytes("dl1");
  codes.insert_line = TerminfoBytes("il1");
  codes.clear = TerminfoBytes("clear");
  codes.keypad_on = TerminfoBytes("smkx");
  codes.keypad_off = TerminfoBytes("rmkx");
  // tigetflag gives -1 for a name that is no flag, hence the test above 0.
  codes.erases_in_colour = tigetflag("bce") > 0;
  codes.alternate_screen = TerminfoString("smcup") != nullptr;
  codes.auto_margin = tigetflag("am") > 0;
  codes.newline_glitch = tigetflag("xenl") > 0;
  return codes;
}

}  // namespace varnatek
