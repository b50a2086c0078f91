// The command loop on a scripted console: keys reach the key table or the
// modal screen on top, the scroll keys a screen leaves free move the window,
// what a command did reaches the bell and the hooks (the session's own among
// them: the journal and the history), and the loop ends as its keys say.
#include "app/command_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/book_opener.h"
#include "app/book_session.h"
#include "book/history.h"
#include "book/journal.h"
#include "book/store_file.h"
#include "support/book_shortcuts.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

class CommandLoop : public ::testing::Test {
 protected:
  // Runs the loop over the keys, which must end in Esc.
  void Run(ScriptedConsole& console) {
    RunCommandLoop(book_, view_, console, book_dir_);
    EXPECT_EQ(console.keys_left(), 0u);
  }

  // Whether a key cleared the screen: a mark on row 48, which no view writes,
  // survives the key only when the screen is not cleared.
  bool Clears(std::initializer_list<std::uint8_t> key) {
    ScriptedConsole console;
    console.screen().PrintAt(1, 48, "mark");
    console.Keys(key).Keys({kEsc});
    Run(console);
    return console.screen().TextAt(1, 48, 4) != "mark";
  }

  void SetUp() override { std::filesystem::create_directory(book_dir_); }

  // Ann in row 20 of the book, and a statistics file that gives her 1:14.42
  // on the first level.
  void WriteAnnsStatistics() {
    SetName(book_.PlayerNames[20], "Ann");
    std::string stats;
    for (int i = 0; i < 8; ++i) stats += "preamble\r\n";
    stats += "Level 1\r\n  01:14:42  Ann\r\n\r\n";
    testing::WriteText(dir_ / "stats.txt", stats);
  }

  // The game directory, with the book directory below it.
  TempDir dir_;
  std::filesystem::path book_dir_ = dir_ / "book";
  Book book_ = MakeDefaultBook();
  ViewState view_;
};

TEST_F(CommandLoop, PageDownMovesTheCursorFirstAndScrollsAtTheBottom) {
  const int expected[][2] = {{20, 0}, {39, 1}, {39, 21}, {39, 41}, {39, 50}, {39, 50}};
  for (const auto& step : expected) {
    ScriptedConsole console;
    console.Extended(kScanPgDn).Keys({kEsc});
    Run(console);
    EXPECT_EQ(book_.CursorRow, step[0]);
    EXPECT_EQ(book_.FirstRowLevel, step[1]);
  }
}

TEST_F(CommandLoop, PageUpScrollsFirstWhileTheCursorIsHigh) {
  book_.CursorRow = 39;
  book_.FirstRowLevel = 50;
  const int expected[][2] = {{19, 50}, {19, 30}, {19, 10}, {9, 0}, {0, 0}};
  for (const auto& step : expected) {
    ScriptedConsole console;
    console.Extended(kScanPgUp).Keys({kEsc});
    Run(console);
    EXPECT_EQ(book_.CursorRow, step[0]);
    EXPECT_EQ(book_.FirstRowLevel, step[1]);
  }
  book_.CursorRow = 5;
  book_.FirstRowLevel = 10;
  ScriptedConsole console;
  console.Extended(kScanPgUp).Keys({kEsc});
  Run(console);
  EXPECT_EQ(book_.CursorRow, 0);
  EXPECT_EQ(book_.FirstRowLevel, 0);
}

TEST_F(CommandLoop, ArrowsStopAtTheEdges) {
  ScriptedConsole console;
  console.Extended(kScanUp).Extended(kScanLeft).Extended(kScanLeft).Keys({kEsc});
  Run(console);
  EXPECT_EQ(book_.CursorRow, 0);
  EXPECT_EQ(book_.FirstRowLevel, 0);
  EXPECT_EQ(book_.CursorColumn, 0);

  book_.CursorRow = 39;
  book_.FirstRowLevel = 50;
  ScriptedConsole more;
  for (int i = 0; i < 3; ++i) more.Extended(kScanRight);
  more.Extended(kScanDown).Extended(kScanUp).Keys({kEsc});
  Run(more);
  EXPECT_EQ(book_.CursorColumn, 2);
  EXPECT_EQ(book_.CursorRow, 38);
  EXPECT_EQ(book_.FirstRowLevel, 50);
  EXPECT_EQ(book_.MultiplayerMode, 0);  // Right arrow is 0, 77: not M
}

TEST_F(CommandLoop, TabAndShiftTabWrapTheReferenceColumn) {
  ScriptedConsole console;
  console.Keys({kTab, kTab, kTab}).Keys({kEsc});
  Run(console);
  EXPECT_EQ(book_.ReferenceColumn, 0);
  ScriptedConsole back;
  back.Extended(kScanShiftTab).Keys({kEsc});
  Run(back);
  EXPECT_EQ(book_.ReferenceColumn, 2);
}

TEST_F(CommandLoop, PlayerSelectionLimits) {
  const struct {
    std::uint8_t from;
    std::vector<std::uint8_t> key;
    std::uint8_t to;
  } cases[] = {
      {99, {'+'}, 99},
      {98, {'='}, 99},
      {89, {0, kScanAltEquals}, 99},
      {90, {0, kScanAltEquals}, 90},
      {0, {'-'}, 0},
      {9, {0, kScanAltMinus}, 9},
      {10, {0, kScanAltMinus}, 0},
      {5, {0, 45}, 4},  // Alt-X acts as -
      {5, {0, 61}, 6},  // F3 acts as =
  };
  for (const auto& c : cases) {
    book_.CursorColumn = 1;
    book_.ShownPlayers[1] = c.from;
    ScriptedConsole console;
    for (auto k : c.key) console.Keys({k});
    console.Keys({kEsc});
    Run(console);
    EXPECT_EQ(book_.ShownPlayers[1], c.to) << int(c.from);
    EXPECT_EQ(book_.ShownPlayers[0], 0);
  }
}

TEST_F(CommandLoop, LevelSelectionLimitsInTheMultiplayerView) {
  const struct {
    std::uint8_t from;
    std::vector<std::uint8_t> key;
    std::uint8_t to;
  } cases[] = {
      {kLastLevel, {'+'}, kLastLevel},
      {kLastLevel - 10, {0, kScanAltEquals}, kLastLevel},
      {kLastLevel - 9, {0, kScanAltEquals}, kLastLevel - 9},
      {0, {'-'}, 0},
      {9, {0, kScanAltMinus}, 9},
      {10, {0, kScanAltMinus}, 0},
      {33, {'t'}, kInternalTotalSlot},
      {33, {'T'}, kInternalTotalSlot},
  };
  book_.MultiplayerMode = 1;
  for (const auto& c : cases) {
    book_.CurrentLevel = c.from;
    ScriptedConsole console;
    for (auto k : c.key) console.Keys({k});
    console.Keys({kEsc});
    Run(console);
    EXPECT_EQ(book_.CurrentLevel, c.to) << int(c.from);
  }
}

TEST_F(CommandLoop, CapitalMTakesTheCursorLevelAlongAndSmallMDoesNot) {
  book_.CursorRow = 9;
  book_.FirstRowLevel = 50;
  book_.CurrentLevel = 3;
  ScriptedConsole console;
  console.Keys({'m'}).Keys({kEsc});
  Run(console);
  EXPECT_EQ(book_.MultiplayerMode, 1);
  EXPECT_EQ(book_.CurrentLevel, 3);

  ScriptedConsole back;
  back.Keys({'M', 'M', kEsc});  // back to the player view (nothing taken), then M again
  Run(back);
  EXPECT_EQ(book_.MultiplayerMode, 1);
  EXPECT_EQ(book_.CurrentLevel, 59);
}

TEST_F(CommandLoop, DigitsSelectThePreset) {
  ScriptedConsole console;
  console.Keys({'7', 0, '3', kEsc});  // an extended key with a digit's code selects nothing
  Run(console);
  EXPECT_EQ(view_.CurrentPreset, 7);
}

TEST_F(CommandLoop, WhichCommandsClearTheScreen) {
  EXPECT_FALSE(Clears({0, kScanDown}));
  EXPECT_FALSE(Clears({kTab}));
  EXPECT_FALSE(Clears({0, kScanPgDn}));
  EXPECT_TRUE(Clears({'+'}));
  EXPECT_TRUE(Clears({'-'}));  // also when nothing changes
  EXPECT_TRUE(Clears({'5'}));
  EXPECT_FALSE(Clears({'z'}));
  EXPECT_FALSE(Clears({'x'}));
  // D: turning the reference ratings on keeps the screen, turning them off clears it.
  EXPECT_FALSE(Clears({'d'}));
  EXPECT_EQ(book_.RatingMode, 1);
  EXPECT_TRUE(Clears({'D'}));
  EXPECT_EQ(book_.RatingMode, 0);
  book_.MultiplayerMode = 1;
  book_.RatingMode = 1;
  EXPECT_FALSE(Clears({'d'}));
}

TEST_F(CommandLoop, PlayerKeysDoNothingInTheMultiplayerViewAndTheOtherWayRound) {
  book_.MultiplayerMode = 1;
  ScriptedConsole console;
  console.Extended(kScanDown).Extended(kScanRight).Keys({kTab}).Extended(kScanPgDn).Keys({'+', kEsc});
  Run(console);
  EXPECT_EQ(book_.CursorRow, 0);
  EXPECT_EQ(book_.CursorColumn, 0);
  EXPECT_EQ(book_.ReferenceColumn, 0);
  EXPECT_EQ(book_.ShownPlayers[0], 0);
  EXPECT_EQ(book_.CurrentLevel, 1);

  book_.MultiplayerMode = 0;
  ScriptedConsole player;
  player.Keys({'t', 'g', kEsc});
  Run(player);
  EXPECT_EQ(book_.CurrentLevel, 1);
}

TEST_F(CommandLoop, EscOnTheHelpScreenEndsTheLoopAndOtherKeysOnlyCloseIt) {
  ScriptedConsole console;
  console.Keys({'h', 'M', 'H', 'i', 'h'}).Extended(kScanDown).Keys({'h', kEsc});
  Run(console);
  EXPECT_EQ(book_.MultiplayerMode, 0);
  EXPECT_EQ(book_.CursorRow, 0);
}

// Code 27 ends the loop whichever kind of key brings it, in the view or on
// the help screen; the scripted console throws if the loop reads on.
TEST_F(CommandLoop, CodeTwentySevenOfEitherKindEndsTheLoop) {
  const std::vector<std::uint8_t> endings[] = {
      {kEsc}, {kExtended, kEsc}, {'h', kEsc}, {'h', kExtended, kEsc}};
  for (const std::uint8_t mode : {0, 1}) {
    for (const auto& keys : endings) {
      book_.MultiplayerMode = mode;
      ScriptedConsole console;
      for (const std::uint8_t key : keys) console.Keys({key});
      Run(console);
    }
  }
}

TEST_F(CommandLoop, EscLeavingThePresetEditorDoesNotEndTheProgram) {
  ScriptedConsole console;
  console.Keys({'a', kEsc, '+', kEsc});
  Run(console);
  EXPECT_EQ(book_.ShownPlayers[0], 1);
}

TEST_F(CommandLoop, EnterTypesATimeIntoTheCursorCell) {
  book_.CursorColumn = 2;
  book_.CursorRow = 3;
  ScriptedConsole console;
  console.Keys({kEnter}).Type("01442").Keys({kEsc});
  Run(console);
  EXPECT_EQ(book_.TimeTable[2][3], 1442u);
  // The view shows it in the cursor cell's own form.
  EXPECT_EQ(console.screen().TextAt(48, 7, 7), "  14.42");
}

TEST_F(CommandLoop, SaveAndLoadCarryAPlayerBetweenColumns) {
  std::filesystem::create_directory(book_dir_ / "save");
  book_.TimeTable[0][7] = 4321;
  ScriptedConsole console;
  console.Keys({'s'})
      .Type("abc")
      .Keys({kEnter})
      .Extended(kScanRight)
      .Keys({'L'})
      .Type("abc")
      .Keys({kEnter, kEsc});
  Run(console);
  EXPECT_EQ(std::filesystem::file_size(book_dir_ / "save" / "abc.tim"), 384u);
  EXPECT_EQ(NameText(book_.PlayerNames[1]), "Player 1");
  EXPECT_EQ(book_.TimeTable[1][7], 4321u);
}

TEST_F(CommandLoop, ExportWritesThePelFileOrTheLevelList) {
  std::filesystem::create_directory(book_dir_ / "save");
  ScriptedConsole console;
  console.Keys({'x', 'm', 'x', kEsc});
  Run(console);
  EXPECT_TRUE(std::filesystem::exists(book_dir_ / "save" / "Player 3.pel"));
  EXPECT_TRUE(std::filesystem::exists(book_dir_ / " 0lvl.txt"));
}

TEST_F(CommandLoop, ImportMergesTheGamesStatisticsAndOrdersThePlayers) {
  WriteAnnsStatistics();
  ScriptedConsole console;
  console.Keys({'I', kEsc});
  Run(console);
  // Ann moved up to the first unpinned row; the empty record rows stay empty.
  EXPECT_EQ(NameText(book_.PlayerNames[10]), "Ann");
  EXPECT_EQ(book_.TimeTable[10][0], 7442u);
  EXPECT_EQ(book_.TimeTable[0][0], 0u);
}

// What the hooks hear from the loop: the change of every key, and the files
// that could not be read or written.
class RecordingHooks : public LoopHooks {
 public:
  struct Change {
    ChangeCause cause;
    RowMoves moved;
  };
  void AfterKey(const Book&, ChangeCause cause, const RowMoves& moved, const LoweredSlots&) override {
    changes.push_back({cause, moved});
  }
  void WriteFailed(const WriteError& error) override {
    writes_failed.push_back(error.file.filename().string());
  }
  void ReadFailed(const WriteError& error) override {
    reads_failed.push_back(error.file.filename().string());
  }
  Result<> Save(const Book&) override { return {}; }
  void Recovered(RecoveryChoice, Book&) override {}

  std::vector<Change> changes;
  std::vector<std::string> writes_failed, reads_failed;
};

// A command returns what it did and the loop carries it out: the cause of
// the change to the hooks after the key, and a file that could not be read or
// written to the bell and the hooks. There is no save/ here, so S and X fail.
TEST_F(CommandLoop, TheLoopCarriesOutWhatEachCommandDid) {
  SetName(book_.PlayerNames[0], "Zed");
  const struct {
    const char* what;
    std::vector<std::uint8_t> keys;
    ChangeCause cause;
    std::vector<std::string> reads_failed, writes_failed;
  } cases[] = {
      {"a typed time", {kEnter, '1', '2', '3', '4', '5'}, ChangeCause::kTyped, {}, {}},
      {"a name", {'n', 'A', kEnter}, ChangeCause::kRenamed, {}, {}},
      {"a player file that is not there", {'l', 'q', kEnter}, ChangeCause::kPlayerFile, {"q.tim"}, {}},
      {"a player file that cannot be written", {'s', 'q', kEnter}, ChangeCause::kTyped, {}, {"q.tim"}},
      {"the pel file", {'x'}, ChangeCause::kTyped, {}, {"Player 3.pel"}},
      {"times removed", {'r', 'Z', 'e', 'd', kEnter}, ChangeCause::kEmptied, {}, {}},
      {"no statistics file", {'i'}, ChangeCause::kImport, {"stats.txt"}, {}},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    for (const std::uint8_t key : c.keys) console.Keys({key});
    console.Keys({kEsc});
    RecordingHooks hooks;
    RunCommandLoop(book_, view_, console, book_dir_, &hooks);
    // One change per key; the last key but Esc made the command's.
    ASSERT_EQ(hooks.changes.size(), c.keys.size() + 1) << c.what;
    EXPECT_EQ(hooks.changes[c.keys.size() - 1].cause, c.cause) << c.what;
    EXPECT_EQ(hooks.reads_failed, c.reads_failed) << c.what;
    EXPECT_EQ(hooks.writes_failed, c.writes_failed) << c.what;
    EXPECT_EQ(console.bells(), static_cast<int>(c.reads_failed.size() + c.writes_failed.size())) << c.what;
  }
}

TEST_F(CommandLoop, TheImportTellsTheHooksHowItMovedTheRows) {
  WriteAnnsStatistics();
  ScriptedConsole console;
  console.Keys({'i', kEsc});
  RecordingHooks hooks;
  RunCommandLoop(book_, view_, console, book_dir_, &hooks);
  ASSERT_EQ(hooks.changes.size(), 2u);
  EXPECT_EQ(hooks.changes[0].cause, ChangeCause::kImport);
  EXPECT_EQ(hooks.changes[0].moved[10], 20);  // Ann, from row 20 to row 10
  EXPECT_EQ(hooks.changes[1].moved, RowsInOrder());
}

// Where a smaller terminal shows a window, the scroll keys the multiplayer
// view leaves free move it, and reach no command: the book and the journal
// see no key. Every other screen gets them as any key; without a window the
// multiplayer view gets them too.
TEST_F(CommandLoop, TheFreeScrollKeysMoveTheWindowAndOnlyThat) {
  const auto scroll_keys = [](ScriptedConsole& console) {
    for (const std::uint8_t scan : {kScanDown, kScanPgDn, kScanEnd, kScanHome, kScanUp, kScanPgUp})
      console.Extended(scan);
  };
  const std::vector<WindowMove> moves = {WindowMove::kLineDown, WindowMove::kPageDown, WindowMove::kBottom,
                                         WindowMove::kTop,      WindowMove::kLineUp,   WindowMove::kPageUp};
  for (const bool window : {true, false}) {
    book_ = MakeDefaultBook();
    ScriptedConsole console;
    console.ShowWindow(window);
    console.Keys({'m'});
    scroll_keys(console);
    // Over the goto box the keys are the box's; in the player view, the cursor's.
    console.Keys({'g'}).Extended(kScanDown).Keys({kEsc, 'm'}).Extended(kScanDown).Keys({kEsc});
    RecordingHooks hooks;
    RunCommandLoop(book_, view_, console, book_dir_, &hooks);
    EXPECT_EQ(console.window_moves(), window ? moves : std::vector<WindowMove>{});
    EXPECT_EQ(hooks.changes.size(), window ? 7u : 13u);
    EXPECT_EQ(book_.CursorRow, 1);
    EXPECT_EQ(book_.CurrentLevel, 0);
  }
}

// The session's own hooks on a scripted console: after the keys the journal
// holds the book as they left it, and Esc writes the history of what they
// changed and removes the journal. A file that could not be read is one line
// at exit.
class LoopWithSessionHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(book_dir_ / "save");
    ASSERT_FALSE(WriteStoreFile(MakeDefaultBook(), book_dir_).book_error);
  }
  int Run(ScriptedConsole& console, std::vector<std::string>& error_lines) {
    BookRequest request;
    request.book_dir = book_dir_.string();
    request.use = BookUse::kScreen;
    OpenedBook opened = OpenBook(request);
    EXPECT_TRUE(opened.ok()) << opened.refusal;
    const Result<std::unique_ptr<BookSession>> session = BookSession::Open(std::move(opened));
    EXPECT_TRUE(session) << session.why_not().reason;
    if (!session) return -1;
    return (*session)->Run(console, {[] {}, [] {}}, error_lines);
  }
  TempDir dir_;
  std::filesystem::path book_dir_ = dir_ / "book";
};

TEST_F(LoopWithSessionHooks, TheJournalKeepsWhatTheKeysDidAndEscTurnsItIntoHistory) {
  ScriptedConsole typed;
  typed.Keys({kEnter}).Type("12345").Keys({'n'}).Type("Ann").Keys({kEnter});
  std::vector<std::string> error_lines;
  EXPECT_EQ(Run(typed, error_lines), 1);  // the keys ran out: no save
  const Book stored = ReadStoreFile(book_dir_);
  const Result<FoundJournal> found = FindJournal(book_dir_, stored);
  ASSERT_TRUE(found);
  const FoundJournal& journal = *found;
  ASSERT_TRUE(journal.book);
  EXPECT_EQ(journal.book->TimeTable[0][0], 8345u);
  EXPECT_EQ(NameText(journal.book->PlayerNames[0]), "Ann");
  EXPECT_TRUE(ReadHistory(book_dir_).empty());

  // Taken up again (R), then a player file that is not there, and Esc.
  ScriptedConsole again;
  again.Keys({'r', 'l'}).Type("none").Keys({kEnter, kEsc});
  error_lines.clear();
  EXPECT_EQ(Run(again, error_lines), 0);  // saved; the read is told, not failed
  EXPECT_EQ(again.bells(), 1);
  ASSERT_EQ(error_lines.size(), 1u);
  EXPECT_NE(error_lines[0].find("none.tim"), std::string::npos) << error_lines[0];
  EXPECT_FALSE(std::filesystem::exists(book_dir_ / kJournalFileName));
  const Book saved = ReadStoreFile(book_dir_);
  EXPECT_EQ(saved.TimeTable[0][0], 8345u);
  const std::vector<HistoryEntry> history = ReadHistory(book_dir_);
  ASSERT_EQ(history.size(), 2u);
  const bool time_first = history[0].level.has_value();
  const HistoryEntry& time = history[time_first ? 0 : 1];
  const HistoryEntry& rename = history[time_first ? 1 : 0];
  EXPECT_EQ(time.level, 0);
  EXPECT_EQ(time.new_time, 8345u);
  EXPECT_EQ(rename.old_name, "Player 1");
  EXPECT_EQ(rename.name, "Ann");
}

}  // namespace
}  // namespace varnatek
