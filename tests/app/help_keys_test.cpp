// The help pages against the key table: every key a page names is bound, in
// its view, to a row that says the page's line tells it, and every row that
// names a line works in a view whose page shows it, so the two cannot drift
// apart. The keys are read from the lines' own words.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_loop.h"
#include "views/help_screen.h"

namespace varnatek {
namespace {

Book InMode(std::uint8_t multiplayer_mode) {
  Book book = MakeDefaultBook();
  book.MultiplayerMode = multiplayer_mode;
  return book;
}

// The keys a line names: each quoted capital letter in both cases ("'L',
// 'S'"), and the pages' words for the other keys.
std::vector<Key> KeysNamed(std::string_view text) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '\'' && text[i + 2] == '\'' && std::isupper(static_cast<unsigned char>(text[i + 1]))) {
      keys.push_back({static_cast<std::uint8_t>(text[i + 1])});
      keys.push_back({static_cast<std::uint8_t>(std::tolower(static_cast<unsigned char>(text[i + 1])))});
    }
  const struct {
    std::string_view words;
    std::vector<Key> keys;
  } kWords[] = {
      {"Cursor Keys", {Scan(kScanLeft), Scan(kScanRight), Scan(kScanUp), Scan(kScanDown)}},
      {"PgUp/PgDn", {Scan(kScanPgUp), Scan(kScanPgDn)}},
      {"+/-", {{'+'}, {'-'}}},
      {"use ALT", {Scan(kScanAltEquals), Scan(kScanAltMinus)}},
      {"0-9", {{'0'}, {'1'}, {'2'}, {'3'}, {'4'}, {'5'}, {'6'}, {'7'}, {'8'}, {'9'}}},
      {"Enter:", {{kEnter}}},
      {"ESC:", {{kEsc}}},
  };
  for (const auto& word : kWords)
    if (text.find(word.words) != std::string_view::npos) keys.insert(keys.end(), word.keys.begin(), word.keys.end());
  return keys;
}

bool PageShows(std::uint8_t multiplayer_mode, HelpLine line) {
  for (const HelpPageLine& shown : HelpPage(multiplayer_mode != 0))
    if (shown.line == line) return true;
  return false;
}

TEST(HelpKeys, EveryKeyAPageNamesRunsARowThatTellsItThere) {
  for (const std::uint8_t mode : {0, 1}) {
    for (const HelpPageLine& line : HelpPage(mode != 0)) {
      if (line.line == HelpLine::kTerminalExit) continue;
      const std::vector<Key> keys = KeysNamed(line.text);
      EXPECT_FALSE(keys.empty()) << line.text;
      for (const Key key : keys) {
        const KeyBinding* binding = BindingFor(key, InMode(mode));
        ASSERT_NE(binding, nullptr) << line.text << ": key " << int{key.code};
        EXPECT_EQ(binding->help, line.line) << line.text << ": key " << int{key.code};
      }
    }
  }
}

TEST(HelpKeys, EveryRowThatNamesALineWorksWhereAPageShowsIt) {
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.help == HelpLine::kNone) continue;
    const bool shown = ((binding.modes & kPlayerMode) != 0 && PageShows(0, binding.help)) ||
                       ((binding.modes & kMultiplayerMode) != 0 && PageShows(1, binding.help));
    EXPECT_TRUE(shown) << "key " << int{binding.key.code};
  }
}

// Ctrl-C, the last line of both pages, is the terminal's own: no row.
TEST(HelpKeys, CtrlCIsTheTerminalsOwn) {
  for (const std::uint8_t mode : {0, 1}) {
    EXPECT_TRUE(PageShows(mode, HelpLine::kTerminalExit));
    EXPECT_EQ(BindingFor({kCtrlC}, InMode(mode)), nullptr);
  }
}

}  // namespace
}  // namespace varnatek
