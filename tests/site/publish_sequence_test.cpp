// Publishes that go on from the state the last one left: after any sequence
// of saves (imports that reorder the players, typed and removed times,
// renames, player files), republishes with nothing new, a changed title,
// publishes that failed half way, and a state, a replay or a history
// damaged or rewritten, the site is byte for byte the one a publish into a
// new folder makes of the same book and history.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>

#include "app/messages.h"
#include "app/publish_command.h"
#include "exchange/ordering.h"
#include "site/replay_carry.h"
#include "site/site_folder.h"
#include "site/site_state.h"
#include "support/book_shortcuts.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadText;
using testing::TempDir;
namespace fs = std::filesystem;

using testing::Publish;
using testing::PublishRun;

// Every file of a site but what publish leaves for the next one, by path.
std::map<std::string, std::string> SiteFiles(const fs::path& out) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file() && entry.path().filename() != kSiteStateName &&
        entry.path().filename() != kSiteReplayName)
      files[fs::relative(entry.path(), out).string()] = ReadText(entry.path());
  return files;
}

// Changes byte at of file in place (the same file, the same length).
void ChangeByte(const fs::path& file, std::size_t at) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekg(static_cast<std::streamoff>(at));
  const char c = static_cast<char>(stream.get());
  stream.seekp(static_cast<std::streamoff>(at));
  stream.put(c == '7' ? '8' : '7');
}

// What publish left beside the site, or the history, damaged, as another
// program or a crash could leave it: the next publish does the whole work.
void Damage(const fs::path& out, const fs::path& book, int how, int where) {
  const fs::path replay = out / kSiteReplayName;
  const fs::path state = out / kSiteStateName;
  const fs::path history = book / kHistoryFileName;
  const auto at = [where](const fs::path& file) {
    return static_cast<std::size_t>(where) % static_cast<std::size_t>(fs::file_size(file));
  };
  if (how == 0 && fs::exists(replay)) ChangeByte(replay, at(replay));
  if (how == 1 && fs::exists(replay)) fs::resize_file(replay, at(replay));
  if (how == 2 && fs::exists(state)) ChangeByte(state, at(state));
  if (how == 3) {
    // The history's newest entry gone: shorter than what was replayed.
    std::string text = ReadText(history);
    const std::size_t last = text.rfind('\n', text.size() - 2);
    if (last != std::string::npos && last > text.find('\n')) fs::resize_file(history, last + 1);
  }
  // A digit of an entry rewritten in place, its length kept.
  if (how == 4) {
    const std::string text = ReadText(history);
    std::size_t digit =
        text.find_first_of("123456789", text.find('\n') + static_cast<std::size_t>(where) % 200);
    if (digit != std::string::npos) ChangeByte(history, digit);
  }
}

// A book and its history changed save by save, as the program saves them.
class Story {
 public:
  Story(const fs::path& dir, unsigned seed) : dir_(dir), random_(seed) {
    book_ = MakeDefaultBook();
    for (int row = 10; row < 16; ++row) SetName(book_.PlayerNames[row], kNames[row - 10]);
    Save({});
  }

  // One save of a kind the seed picks.
  void Step() {
    std::vector<HistoryEntry> entries;
    moment_ += 1 + Pick(90);
    const int kind = Pick(10);
    if (kind < 5) {
      // An import or a player file: better times, then the players in order.
      const ChangeCause cause = kind < 4 ? ChangeCause::kImport : ChangeCause::kPlayerFile;
      for (int n = 1 + Pick(4); n > 0; --n) SetTime(NamedRow(), Pick(kLevels), Better(), cause, entries);
      OrderPlayers(book_);
    } else if (kind < 7) {
      SetTime(NamedRow(), Pick(kLevels), Pick(3) == 0 ? 0 : Better(),
              Pick(3) == 0 ? ChangeCause::kEmptied : ChangeCause::kTyped, entries);
    } else if (kind < 9) {
      // A rename, now and then to a name another player has, or has had.
      const int row = NamedRow();
      const std::string old_name(NameText(book_.PlayerNames[row]));
      const std::string name = Pick(4) == 0 ? kNames[Pick(6)] : "Renamed" + std::to_string(moment_ % 1000);
      if (name == old_name) return;
      SetName(book_.PlayerNames[row], name);
      entries.push_back({moment_, 3600, ChangeCause::kRenamed, std::nullopt, name, old_name, 0, 0});
    } else {
      // A new player.
      for (int row = 10; row < kPlayerCount; ++row) {
        if (!NameText(book_.PlayerNames[row]).empty() && !IsDefaultName(NameText(book_.PlayerNames[row])))
          continue;
        const std::string name = "New" + std::to_string(moment_ % 1000);
        entries.push_back({moment_, 3600, ChangeCause::kRenamed, std::nullopt, name,
                           std::string(NameText(book_.PlayerNames[row])), 0, 0});
        SetName(book_.PlayerNames[row], name);
        SetTime(row, Pick(kLevels), Better(), ChangeCause::kImport, entries);
        OrderPlayers(book_);
        break;
      }
    }
    Save(entries);
  }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  static constexpr int kLevels = 6;  // few levels, so that records and ties are many
  static constexpr const char* kNames[] = {"Ayla", "Borek", "Cosmin", "Dagny", "Eero", "ayla"};

  int NamedRow() {
    std::vector<int> rows;
    for (int row = 10; row < kPlayerCount; ++row)
      if (!IsDefaultName(NameText(book_.PlayerNames[row])) && !NameText(book_.PlayerNames[row]).empty())
        rows.push_back(row);
    return rows[static_cast<std::size_t>(Pick(static_cast<int>(rows.size())))];
  }
  // Few distinct times, so that equal ones are common.
  std::uint32_t Better() { return static_cast<std::uint32_t>(3000 + 100 * Pick(8)); }
  void SetTime(int row, int level, std::uint32_t time, ChangeCause cause,
               std::vector<HistoryEntry>& entries) {
    const std::uint32_t old_time = book_.TimeTable[row][level];
    if (old_time == time) return;
    book_.TimeTable[row][level] = time;
    entries.push_back(
        {moment_, 3600, cause, level, std::string(NameText(book_.PlayerNames[row])), "", old_time, time});
  }
  void Save(const std::vector<HistoryEntry>& entries) {
    ASSERT_FALSE(WriteStoreFile(book_, dir_).book_error);
    if (!entries.empty()) {
      ASSERT_TRUE(AppendHistory(dir_, entries).ok());
    }
  }

  fs::path dir_;
  std::mt19937 random_;
  Book book_;
  std::int64_t moment_ = 1797959051;
};

TEST(PublishSequence, EveryPublishIsTheSiteANewFolderGets) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    TempDir dir;
    const fs::path book = dir / "book";
    fs::create_directory(book);
    Story story(book, seed);
    const fs::path out = dir / "site";
    std::string title = "Club";
    bool last_done = false;  // the last publish was done, and nothing changed since
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
      const int what = story.Pick(10);
      if (what < 6) story.Step();
      if (what == 6) title = title == "Club" ? "Other club" : "Club";
      if (what == 9) Damage(out, book, story.Pick(5), story.Pick(100000));
      if (what != 8) last_done = false;
      const bool fails = what == 7;
      // A page the publish must write anew is taken by a directory of the
      // user's: the publish fails half way, and the next one has it back.
      const fs::path obstacle = out / "level" / "01.html";
      if (fails && fs::is_regular_file(obstacle)) {
        story.Step();
        fs::remove(obstacle);
        fs::create_directories(obstacle / "in-the-way");
      }
      const std::map<std::string, std::string> before =
          fs::exists(out) ? SiteFiles(out) : std::map<std::string, std::string>{};
      const PublishRun run = Publish(out, book, title);
      if (fails && fs::is_directory(obstacle)) {
        EXPECT_EQ(run.status, kWriteFailedStatus) << run.err;
        EXPECT_FALSE(fs::exists(out / kSiteStateName)) << "a failed publish left the state";
        fs::remove_all(obstacle);
        last_done = false;
        continue;
      }
      ASSERT_EQ(run.status, kDoneStatus) << run.err;
      const fs::path fresh = dir / ("fresh" + std::to_string(step));
      ASSERT_EQ(Publish(fresh, book, title).status, kDoneStatus);
      const std::map<std::string, std::string> expected = SiteFiles(fresh);
      const std::map<std::string, std::string> got = SiteFiles(out);
      ASSERT_EQ(got.size(), expected.size());
      for (const auto& [path, bytes] : expected) {
        const auto it = got.find(path);
        ASSERT_TRUE(it != got.end()) << path << " is missing";
        ASSERT_EQ(it->second, bytes) << path << " differs from a new folder's";
      }
      if (last_done) {
        // Nothing new since: nothing is written.
        EXPECT_NE(run.err.find("(0 changed)"), std::string::npos) << run.err;
        EXPECT_EQ(before, got);
      }
      EXPECT_TRUE(fs::exists(out / kSiteStateName));
      fs::remove_all(fresh);
      last_done = true;
    }
  }
}

}  // namespace
}  // namespace varnatek
