// Any key stream driven into a whole session on a book (the lock, the
// journal, the command loop, the save at Esc), over a small game directory
// with a statistics file and player files of every form, so that every
// command and every modal screen can be reached. At every key wait the view
// state must be in range and the ranking a permutation; after the run nothing
// may lie outside the book directory and save/, the store file written at Esc
// must read back as the book, and after Esc and Ctrl-C neither the journal
// nor the lock may be left. An input of odd length finds a journal of an
// earlier session beside the book, so that the recovery screen and its ways
// on are fuzzed too: after Ctrl-C that journal is gone (D) or there as found
// (R, or the recovery screen itself), and Esc on the recovery screen leaves
// the store file and the journal as they were.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/book_session.h"
#include "book/book_lock.h"
#include "book/history.h"
#include "book/journal.h"
#include "book/player_file.h"
#include "book/store_file.h"
#include "exchange/level_list.h"
#include "exchange/stats_import.h"
#include "files/byte_codec.h"
#include "support/fuzz/fuzz_support.h"
#include "support/book_shortcuts.h"

namespace varnatek::fuzz {

// Thrown when the keys run out: the run ends there, as a crash would end it.
struct KeysExhausted {};

// Hands out the input's bytes as keys and checks the book at every wait.
class FuzzConsole : public Console {
 public:
  FuzzConsole(std::span<const std::uint8_t> keys, const Book& book, const ViewState& view)
      : keys_(keys), book_(book), view_(view), first_mode_(book.MultiplayerMode) {}

  Screen& screen() override { return screen_; }

  void Present() override {}
  void Bell() override {}
  // The bytes are keys as the DOS keyboard gives them: a 0 and the scan code
  // after it are one extended key.
  Key ReadKey() override {
    if (problems_.empty()) CheckState();
    const std::uint8_t code = Next();
    // Ctrl-C ends the program at any key wait, as the terminal's does.
    if (code == kCtrlC) {
      interrupted_ = true;
      throw ProgramInterrupted{EndCause::kCtrlCKey};
    }
    if (code != kExtended) return {code, false};
    return {Next(), true};
  }

  const std::string& problems() const { return problems_; }
  // The next byte of the input; the run ends where they run out.
  std::uint8_t Next() {
    if (next_ == keys_.size()) {
      exhausted_ = true;
      throw KeysExhausted{};
    }
    return keys_[next_++];
  }
  bool exhausted() const { return exhausted_; }
  bool interrupted() const { return interrupted_; }

 private:
  void CheckState() {
    CheckViewState(book_, problems_);
    // A store file may bring any nonzero mode; the switch only ever sets 0 or 1.
    if (book_.MultiplayerMode > 1 && book_.MultiplayerMode != first_mode_)
      problems_ += "MultiplayerMode became neither 0 nor 1\n";
    if (view_.CurrentPreset >= kPresetCount) problems_ += "CurrentPreset is out of range\n";
    CheckRanking(RankLevel(book_, book_.CurrentLevel, view_.CurrentPreset), problems_);
    if (!problems_.empty()) problems_ += "at key " + std::to_string(next_) + "\n";
  }

  Screen screen_;
  std::span<const std::uint8_t> keys_;
  std::size_t next_ = 0;
  const Book& book_;
  const ViewState& view_;
  const std::uint8_t first_mode_;
  std::string problems_;
  bool exhausted_ = false;
  bool interrupted_ = false;
};

class KeyStreamHarness {
 public:
  // Every run starts from the store file given, or from the fixture's own.
  explicit KeyStreamHarness(std::optional<std::span<const std::uint8_t>> store_file = std::nullopt) {
    std::filesystem::create_directories(save_directory());
    testing::WriteText(game_directory() / kStatisticsFileName, StatisticsText());
    if (store_file)
      store_file_.assign(store_file->begin(), store_file->end());
    else
      store_file_ = EncodeStoreFile(FixtureBook());
    ResetFixture();
    // The journal is flushed to the disk after nearly every key; the flush
    // itself is not what is fuzzed, and would make every run slow.
    SetSyncFunctionForTesting([](int) { return 0; });
  }

  // The journal an earlier session left: the fixture's book with a time and
  // a name changed.
  static std::vector<std::uint8_t> JournalBytes() {
    Book book = FixtureBook();
    book.TimeTable[12][3] = 4242;
    SetName(book.PlayerNames[30], "Journal");
    return EncodeStoreFile(book);
  }

  // Whether the last run ended with Esc in the loop rather than with the keys.
  bool left_with_esc() const { return left_with_esc_; }

  std::string Run(std::span<const std::uint8_t> keys) {
    std::string problems;
    const bool offered = keys.size() % 2 == 1;
    if (offered) testing::WriteBytes(book_directory() / kJournalFileName, JournalBytes());
    {
      BookRequest request;
      request.book_dir = book_directory().string();
      request.use = BookUse::kScreen;
      OpenedBook opened = OpenBook(request);
      if (!opened.ok()) return "the book did not open: " + opened.refusal + "\n";
      Result<std::unique_ptr<BookSession>> opened_session = BookSession::Open(std::move(opened));
      if (!opened_session) return "the book did not open: " + opened_session.why_not().reason + "\n";
      const std::unique_ptr<BookSession> book_session = std::move(opened_session).value();
      FuzzConsole console(keys, book_session->book(), book_session->view_state());
      std::vector<std::string> error_lines;
      const int status = book_session->Run(console, {[] {}, [] {}}, error_lines);
      problems = console.problems();
      left_with_esc_ = !console.exhausted() && !console.interrupted();
      const std::filesystem::path journal = book_directory() / kJournalFileName;
      const bool journal_left = std::filesystem::exists(journal);
      const bool journal_as_found = journal_left && testing::ReadBytes(journal) == JournalBytes();
      if (left_with_esc_ && offered && status == 2) {
        // Esc on the recovery screen: nothing started.
        if (testing::ReadBytes(book_directory() / kStoreFileName) != store_file_)
          problems += "Esc on the recovery screen changed the store file\n";
        if (!journal_as_found) problems += "Esc on the recovery screen did not keep the journal as found\n";
      } else if (left_with_esc_) {
        if (status != 0 && status != 1) problems += "Esc ended with status " + std::to_string(status) + "\n";
        if (!SameBook(ReadStoreFile(book_directory()), book_session->book()))
          problems += "the store file written at Esc does not read back as the book\n";
        if (journal_left) problems += "the journal was left after Esc\n";
      }
      if (console.interrupted()) {
        if (status != 128 + SIGINT) problems += "Ctrl-C ended with status " + std::to_string(status) + "\n";
        if (journal_left && !(offered && journal_as_found))
          problems += "Ctrl-C left a journal other than the one found at start\n";
      }
    }
    if (!BookLock::Take(book_directory())) problems += "the book is still locked after the run\n";
    problems += StrayFiles();
    ResetFixture();
    return problems;
  }

 private:
  std::filesystem::path game_directory() const { return scratch_.path() / "game"; }
  std::filesystem::path book_directory() const { return game_directory() / "book"; }
  std::filesystem::path save_directory() const { return book_directory() / kSaveDirectoryName; }

  // Names that the statistics file uses, and names that are no file names:
  // a name with '/', "..", fifteen 0xFF bytes, sixteen bytes without a
  // terminator, an empty name, a name with a blank.
  static Book FixtureBook() {
    Book book = MakeDefaultBook();
    const std::string_view names[] = {"Ayla", "Borek", "Cosmin", "Dagny", "Eero",
                                      "a/b",  "..",    "",       "x y",   "/"};
    for (int p = 0; p < 10; ++p) SetName(book.PlayerNames[10 + p], names[p]);
    SetName(book.PlayerNames[20], std::string(15, '\xFF'));
    std::fill(book.PlayerNames[21].begin(), book.PlayerNames[21].end(), 'Q');
    for (int p = 0; p < 30; ++p)
      for (int s = 0; s < kLevelCount; s += 1 + p % 3) book.TimeTable[p][s] = 3000u + 71u * p + 13u * s;
    for (int p = 0; p < kPlayerCount; p += 3) book.ShowPresets[1][p] = 0;
    book.ShownPlayers = {10, 15, 16};
    return book;
  }

  static std::string StatisticsText() {
    std::string text = "Game statistics\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    const char* players[] = {"Ayla", "Borek", "Cosmin", "Dagny", "Eero", "Guest"};
    for (int level = 1; level <= 54; ++level) {
      text += "Level " + std::to_string(level) + "\r\n";
      for (int i = 0; i < 6; ++i)
        if ((level + i) % 4 != 0)
          text += "    0" + std::to_string(i % 3) + ":" + std::to_string(10 + level % 50) + ":" +
                  std::to_string(10 + (level * 7 + i) % 90) + "    " + players[i] + "\r\n";
      text += "\r\n";
    }
    return text;
  }

  // The player files: both .tim forms, a .tim of a length that is none, a
  // pel file, a .tim that is a directory and one that is a FIFO (each with a
  // pel file behind it).
  void ResetFixture() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(book_directory(), ignored))
      if (entry.path().filename() != kSaveDirectoryName) std::filesystem::remove_all(entry.path(), ignored);
    for (const auto& entry : std::filesystem::directory_iterator(save_directory(), ignored)) {
      const std::string name = entry.path().filename().string();
      if (name != "e.tim" && name != "f.tim") std::filesystem::remove_all(entry.path(), ignored);
    }
    testing::WriteBytes(book_directory() / kStoreFileName, store_file_);

    // A name field with bytes after its terminator, as a saved name has.
    const PlayerName filed = {'F', 'i', 'l', 'e', 'd', '\0', 'j', 'u', 'n', 'k'};
    ByteWriter tim;
    for (const char c : filed) tim.PutU8(static_cast<std::uint8_t>(c));
    for (int s = 0; s < kSlotCount; ++s) tim.PutU32(s % 5 == 0 ? 0 : 1000u + 17u * s);
    testing::WriteBytes(save_directory() / "a.tim", tim.bytes());
    std::vector<std::uint8_t> old_form(kOldPlayerFileSize, 0);
    for (int s = 0; s < kLevelCount; ++s)
      old_form[3 * s] = static_cast<std::uint8_t>(s % 3), old_form[3 * s + 1] = 14;
    std::copy_n("Oldtimer1234", 12, old_form.begin() + 270);
    testing::WriteBytes(save_directory() / "b.tim", old_form);
    std::string pel;
    for (int s = 0; s < kInternalLevelCount; ++s)
      pel += ' ' + std::to_string(s % 4 == 0 ? 599999 : 5000 + s) + "\r\n";
    testing::WriteText(save_directory() / "c.pel", pel);
    testing::WriteBytes(save_directory() / "d.tim", std::vector<std::uint8_t>(300, 7));
    testing::WriteText(save_directory() / "e.pel", pel);
    testing::WriteText(save_directory() / "f.pel", pel);

    if (!std::filesystem::is_directory(save_directory() / "e.tim", ignored)) {
      std::filesystem::remove(save_directory() / "e.tim", ignored);
      std::filesystem::create_directory(save_directory() / "e.tim");
    }
    if (!std::filesystem::is_fifo(save_directory() / "f.tim", ignored)) {
      std::filesystem::remove(save_directory() / "f.tim", ignored);
      ::mkfifo((save_directory() / "f.tim").c_str(), 0644);
    }
  }

  // Whatever the keys did, the game directory holds only the statistics file
  // and the book directory; the book directory only the store file, its
  // backup, its history, level lists and save/; save/ only files, but for its own fixture directory.
  std::string StrayFiles() const {
    std::string problems;
    std::error_code ignored;
    auto stray = [&](const std::filesystem::path& path) { problems += "stray file " + path.string() + "\n"; };
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path(), ignored))
      if (entry.path() != game_directory()) stray(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(game_directory(), ignored))
      if (entry.path() != book_directory() && entry.path().filename() != kStatisticsFileName)
        stray(entry.path());
    if (std::filesystem::file_size(game_directory() / kStatisticsFileName, ignored) !=
        StatisticsText().size())
      problems += "the statistics file changed\n";
    for (const auto& entry : std::filesystem::directory_iterator(book_directory(), ignored)) {
      const std::string name = entry.path().filename().string();
      if (name == kSaveDirectoryName || name == kStoreFileName || name == kBackupFileName ||
          name == kHistoryFileName)
        continue;
      // Keys that run out end the session as a crash would, and a journal found
      // at start may stay: both are checked in Run.
      if (name == kJournalFileName) continue;
      bool level_list = false;
      for (int level = 0; level < kSlotCount && !level_list; ++level)
        level_list = name == LevelListFileName(level);
      if (!level_list || !entry.is_regular_file()) stray(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(save_directory(), ignored))
      if (entry.is_directory() && entry.path().filename() != "e.tim") stray(entry.path());
    return problems;
  }

  testing::TempDir scratch_;
  std::vector<std::uint8_t> store_file_;
  bool left_with_esc_ = false;
};

}  // namespace varnatek::fuzz
