// Letter commands act on both cases: for every letter, in both views, the
// small and the capital letter leave the same book, view state and files,
// except the pairs the key table tells apart (r/R, m/M).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "app/command_loop.h"
#include "book/store_file.h"
#include "exchange/ranking.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedConsole;
using testing::TempDir;

struct Outcome {
  std::vector<std::uint8_t> book;
  std::uint8_t preset = 0;
  RankingOrder ranking{};
  std::map<std::string, std::string> files;  // every file under the game directory
};

// The letter, then keys that every command's screen takes (a text for a box,
// a digit, Enter, five digits for a time entry), then Esc, in a copy of the
// sample game with a save directory.
Outcome RunLetter(std::uint8_t letter, std::uint8_t mode) {
  TempDir dir;
  fs::copy(fs::path(VARNATEK_EXAMPLES) / "game", dir.path(), fs::copy_options::recursive);
  const fs::path book_dir = dir / "book";
  fs::create_directories(book_dir / "save");
  Book book = ReadStoreFile(book_dir);
  book.MultiplayerMode = mode;
  book.CursorColumn = 2;  // the pel file of X is the third column's
  ViewState view;
  ScriptedConsole console;
  console.Keys({letter}).Type("Ayla").Keys({kEnter, '2', kEnter}).Type("12345").Keys({kEsc, kEsc, kEsc});
  RunCommandLoop(book, view, console, book_dir);
  Outcome outcome{EncodeStoreFile(book),
                  view.CurrentPreset,
                  RankLevel(book, book.CurrentLevel, view.CurrentPreset).order,
                  {}};
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file())
      outcome.files[fs::relative(entry.path(), dir.path()).string()] = testing::ReadText(entry.path());
  return outcome;
}

TEST(LetterCase, SmallAndCapitalLettersDoTheSame) {
  for (const std::uint8_t mode : {0, 1}) {
    for (std::uint8_t small = 'a'; small <= 'z'; ++small) {
      if (small == 'r' || small == 'm') continue;  // told apart by the key table
      const auto capital = static_cast<std::uint8_t>(std::toupper(small));
      const Outcome a = RunLetter(small, mode);
      const Outcome b = RunLetter(capital, mode);
      const std::string what = std::string(1, static_cast<char>(small)) + " in mode " + std::to_string(mode);
      EXPECT_TRUE(a.book == b.book) << what;
      EXPECT_EQ(a.preset, b.preset) << what;
      EXPECT_TRUE(a.ranking == b.ranking) << what;
      EXPECT_EQ(a.files, b.files) << what;
    }
  }
}

}  // namespace
}  // namespace varnatek
