/*
 * Checks the history of changed times and names, first as text and then as files in a book
 * directory. The text tests send entries through FormatHistoryLines and back through ParseHistory,
 * and feed the parser damaged lines. The file tests follow the order of a save:
 * WriteHistoryPending sets the entries aside together with the bytes of the coming store file, the
 * store file is written, and CommitHistoryPending moves the entries to the log.
 * RecoverHistoryPending does that last step at the next start, when the store file found is the
 * one the entries were set aside for. Stops between these steps are imitated by leaving the later
 * calls out or by cutting the log short.
 */
#include "book/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/history_printer.h"
#include "book/store_file.h"
#include "faults/child_process.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::InChild;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;

// Times are in hundredths of a second and 0 means no time, written DNF. The level counts from 0.
HistoryEntry TimeEntry(std::int64_t when, int level, std::string name, std::uint32_t old_time,
                       std::uint32_t new_time, ChangeCause cause = ChangeCause::kTyped,
                       std::int32_t offset = 3600) {
  return {when, offset, cause, level, std::move(name), {}, old_time, new_time};
}

// A rename has no level and no times, and its offset of 0 makes the same instant print an hour
// earlier than a TimeEntry with the default offset.
HistoryEntry Rename(std::int64_t when, std::string old_name, std::string name) {
  return {when, 0, ChangeCause::kRenamed, std::nullopt, std::move(name), std::move(old_name), 0, 0};
}

// 2026-12-22T18:04:11+01:00
constexpr std::int64_t kWhen = 1797959051;

TEST(HistoryFile, LinesAreTheOneFormForScripts) {
  const std::vector<HistoryEntry> entries = {TimeEntry(kWhen, 3, "Dagny", 6233, 5906),
                                             Rename(kWhen, "Dag", "Dagny"),
                                             TimeEntry(kWhen, 65, "", 0, 6133, ChangeCause::kPlayerFile)};
  // 6233 is 62.33 seconds, so 1:02.33, while 5906 stays under a minute and has no minutes part.
  // Level 3 is the fourth INT level; level 65 is 54 + 11, the twelfth OLP level.
  EXPECT_EQ(FormatHistoryLines(entries),
            "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\n"
            "2026-12-22T17:04:11+00:00\t\tDagny\tDag\tDagny\trenamed\n"
            "2026-12-22T18:04:11+01:00\t12 OLP\t\tDNF\t1:01.33\tplayer file\n");
}

// Every byte a name can hold, every cause, the forms of a time and of the
// offset, dates far apart: what is written reads back the same.
TEST(HistoryFile, EntriesRoundTrip) {
  std::vector<HistoryEntry> entries;
  std::string all_bytes;
  // Starts at 1, so the string has 255 bytes, and the last 15 of them begin at index 240, where
  // the second rename below takes its name.
  for (int b = 1; b < 256; ++b) all_bytes += static_cast<char>(b);
  for (std::size_t at = 0; at < all_bytes.size(); at += kNameMaxLength)
    entries.push_back(TimeEntry(kWhen, static_cast<int>(at % kLevelCount),
                                all_bytes.substr(at, kNameMaxLength), 5, 4294967295u));
  entries.push_back(Rename(0, all_bytes.substr(0, 15), ""));
  entries.push_back(Rename(-86400 * 365, "", all_bytes.substr(240)));
  // Offsets that are not whole hours are among them: -03:30 and +05:45.
  const std::int32_t offsets[] = {0, 3600, -3600 * 3 - 1800, 3600 * 5 + 2700, 14 * 3600, -12 * 3600};
  // The values sit on both sides of a change of form: 5906 and 6000 around one minute, 59998 and
  // 60000 around ten minutes, 359999 and 360000 around an hour.
  const std::uint32_t times[] = {0, 1, 5906, 6000, 59998, 60000, 359999, 360000, 4000000};
  const std::int64_t whens[] = {0, 951782400 /* 2000-02-29 */, kWhen, 4102444799 /* 2099-12-31 */};
  // Each time is once the old one and once the new one, the last pairing with the first. Cause
  // number 4 is left out for these time entries: i = 4 takes 5 instead.
  for (std::size_t i = 0; i < std::size(times); ++i)
    for (const std::int64_t when : whens)
      entries.push_back(
          TimeEntry(when + static_cast<std::int64_t>(i) * 4021, static_cast<int>(i * 11 % kLevelCount),
                    "Eero", times[i], times[(i + 1) % std::size(times)],
                    static_cast<ChangeCause>(i % 6 == 4 ? 5 : i % 6), offsets[i % std::size(offsets)]));
  const std::string text = kHistoryFirstLine + FormatHistoryLines(entries);
  EXPECT_EQ(ParseHistory(text), entries);
}

TEST(HistoryFile, LinesThatAreNotWholeEntriesAreSkipped) {
  const std::string good = "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped";
  // Were this line refused, the variants of it below would be refused for the wrong reason and
  // prove nothing.
  ASSERT_TRUE(ParseHistoryLine(good));
  // Nearly all are the good line with one thing wrong, such as a date that does not exist, a
  // leading zero, 62.33 without its minute, or 00.00 where DNF belongs. The name with the euro
  // sign is valid UTF-8 and still refused. The last two are renames, one with a level and one
  // whose two copies of the new name differ.
  const char* const bad[] = {
      "",
      "varnatek history 1",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\textra",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\r",
      "2026-12-22 18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-02-30T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11Z\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t55 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t0 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t04 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:62.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t62.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t00.00\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\tdnf\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\tTyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDagnyDagnyDagnyX\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDa\xC3gny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDa\xC1\x81gny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDa\xE2\x82\xACgny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11+01:00\t4 INT\tDag\tDag\tDagny\trenamed",
      "2026-12-22T18:04:11+01:00\t\tDagny\tDag\tDagn\trenamed",
  };
  for (const char* line : bad) EXPECT_FALSE(ParseHistoryLine(line)) << '"' << line << '"';
  // A foreign line between two entries costs only itself.
  EXPECT_EQ(ParseHistory(good + std::string("\nnot an entry\n") + good + "\n").size(), 2u);
}

// Whatever damage a line takes, a line read as an entry is the one the entry
// is written as: no damaged line is ever taken for another entry.
TEST(HistoryFile, EveryLineReadIsTheLineOfItsEntry) {
  const std::string lines = FormatHistoryLines(
      std::vector<HistoryEntry>{TimeEntry(kWhen, 3, "Dagny", 6233, 5906), Rename(kWhen, "Dag", "D\x8E\x01g"),
                                TimeEntry(kWhen, 89, "", 0, 4294967295u, ChangeCause::kSession, -34200)});
  // A fixed seed gives the same damage on each run, so a failure can be repeated. The arithmetic
  // is unsigned and wraps without harm.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  // Mostly characters the format itself uses, so that a damaged line often stays close to a valid
  // one. A newline is not among them: damage can join two lines but not split one.
  const std::string bytes = "0123456789:.-+T\t INTOLPDNFtyped\xC3\x8E\xE2\x98\xBA";
  std::size_t read = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string damaged = lines;
    for (int k = 0, n = 1 + next() % 3; k < n; ++k) {
      // The size is taken afresh for each edit, since the one before may have changed it. At most
      // three bytes are erased, so it never reaches zero.
      const std::size_t at = next() % damaged.size();
      switch (next() % 3) {
        case 0:
          damaged[at] = bytes[next() % bytes.size()];
          break;
        case 1:
          damaged.erase(at, 1);
          break;
        default:
          damaged.insert(at, 1, bytes[next() % bytes.size()]);
      }
    }
    std::vector<std::string> whole_lines;
    // Lines keep their newline, as FormatHistoryLines writes it, and text after the last newline
    // is left out because it cannot be an entry.
    for (std::size_t start = 0, end; (end = damaged.find('\n', start)) != std::string::npos; start = end + 1)
      whole_lines.push_back(damaged.substr(start, end - start + 1));
    for (const HistoryEntry& entry : ParseHistory(damaged)) {
      const std::string line = FormatHistoryLines(std::span(&entry, 1));
      ASSERT_NE(std::find(whole_lines.begin(), whole_lines.end(), line), whole_lines.end()) << damaged;
      ++read;
    }
  }
  // Without a single entry read, the loop would have compared nothing.
  EXPECT_GT(read, 0u);
}

// Holds two sets of entries and two store files that differ in one time. Which store file a test
// puts in the directory decides whether pending entries belong to a save that took place.
class HistoryDir : public ::testing::Test {
 protected:
  fs::path log() const { return dir_ / kHistoryFileName; }
  fs::path pending() const { return dir_ / kHistoryPendingFileName; }
  void Store(const std::vector<std::uint8_t>& bytes) { testing::WriteBytes(dir_ / kStoreFileName, bytes); }
  std::vector<HistoryEntry> Read() { return ReadHistory(dir_.path()); }

  TempDir dir_;
  const std::vector<HistoryEntry> first_ = {TimeEntry(kWhen, 0, "Ayla", 0, 5956),
                                            Rename(kWhen, "Dag", "Dagny")};
  const std::vector<HistoryEntry> second_ = {
      TimeEntry(kWhen + 60, 1, "Borek", 10149, 9712, ChangeCause::kImport)};
  const std::vector<std::uint8_t> store_x_ = EncodeStoreFile(MakeDefaultBook());
  const std::vector<std::uint8_t> store_y_ = [] {
    Book book = MakeDefaultBook();
    book.TimeTable[4][0] = 5956;
    return EncodeStoreFile(book);
  }();
};

TEST_F(HistoryDir, AppendMakesTheFileWithItsFirstLineAndAddsWholeLines) {
  // A missing log reads as an empty history, not as a failure.
  EXPECT_EQ(Read(), std::vector<HistoryEntry>{});
  ASSERT_EQ(AppendHistory(dir_.path(), first_), std::nullopt);
  ASSERT_EQ(AppendHistory(dir_.path(), second_), std::nullopt);
  EXPECT_EQ(ReadText(log()), kHistoryFirstLine + FormatHistoryLines(first_) + FormatHistoryLines(second_));
}

// A crash cuts the last line anywhere: the file reads as before that entry,
// and the next append starts on a line of its own, so nothing merges.
TEST_F(HistoryDir, FileCutInItsLastEntryReadsAsBeforeAndTakesTheNextAppendCleanly) {
  const std::string before = kHistoryFirstLine + FormatHistoryLines(first_);
  const std::string last = FormatHistoryLines(second_);
  // The last cut takes away only the newline, and even then the entry does not count: a line is an
  // entry once its newline is there.
  for (std::size_t cut = 0; cut < last.size(); ++cut) {
    WriteText(log(), before + last.substr(0, cut));
    EXPECT_EQ(Read(), first_) << "cut at " << cut;
    ASSERT_EQ(AppendHistory(dir_.path(), second_), std::nullopt);
    std::vector<HistoryEntry> expected = first_;
    expected.insert(expected.end(), second_.begin(), second_.end());
    EXPECT_EQ(Read(), expected) << "cut at " << cut;
    // The newline in front shows that the appended entry did not run on from the cut piece.
    EXPECT_TRUE(ReadText(log()).ends_with("\n" + last)) << "cut at " << cut;
  }
}

TEST_F(HistoryDir, PendingEntriesAreAppendedOnceWhenTheStoreFileIsTheirs) {
  ASSERT_EQ(WriteHistoryPending(dir_.path(), first_, store_x_), std::nullopt);
  EXPECT_TRUE(fs::exists(pending()));
  EXPECT_FALSE(fs::exists(log()));
  Store(store_x_);
  // Killed here: the start finds the pending file and the store file it was for.
  ASSERT_EQ(RecoverHistoryPending(dir_.path(), store_x_), std::nullopt);
  EXPECT_EQ(Read(), first_);
  EXPECT_FALSE(fs::exists(pending()));
  // With the pending file gone, a second recovery must change nothing.
  ASSERT_EQ(RecoverHistoryPending(dir_.path(), store_x_), std::nullopt);
  EXPECT_EQ(Read(), first_);
}

TEST_F(HistoryDir, PendingEntriesOfAStoreFileNeverWrittenAreDropped) {
  Store(store_y_);
  // The entries are tied to store_x_ while the directory holds store_y_, so recovery finds no
  // match and must drop them along with their file.
  ASSERT_EQ(WriteHistoryPending(dir_.path(), first_, store_x_), std::nullopt);
  // The replace of the store file did not happen.
  ASSERT_EQ(RecoverHistoryPending(dir_.path(), store_y_), std::nullopt);
  EXPECT_EQ(Read(), std::vector<HistoryEntry>{});
  EXPECT_FALSE(fs::exists(pending()));
}

// Killed after the append and before the pending file went, or in the middle
// of the append's write: the next start appends what is missing, once.
TEST_F(HistoryDir, AnAppendAlreadyMadeIsNotMadeAgain) {
  const std::string earlier = kHistoryFirstLine + FormatHistoryLines(second_);
  const std::string lines = FormatHistoryLines(first_);
  // The log already holds all of the lines, the first line only, the first and 7 bytes of the
  // second, or 5 bytes of the first. In each case the log must end up with every entry once.
  for (const std::size_t made : {lines.size(), lines.find('\n') + 1, lines.find('\n') + 7, std::size_t{5}}) {
    WriteText(log(), earlier + lines.substr(0, made));
    ASSERT_EQ(WriteHistoryPending(dir_.path(), first_, store_x_), std::nullopt);
    Store(store_x_);
    ASSERT_EQ(CommitHistoryPending(dir_.path()), std::nullopt);
    std::vector<HistoryEntry> expected = second_;
    expected.insert(expected.end(), first_.begin(), first_.end());
    EXPECT_EQ(Read(), expected) << made << " bytes made";
    EXPECT_FALSE(fs::exists(pending()));
  }
}

// The history cannot be written: the failure comes back, the entries stay
// pending, and the next save appends them before its own.
TEST_F(HistoryDir, HistoryThatCannotBeWrittenKeepsItsEntriesForTheNextSave) {
  WriteText(log(), kHistoryFirstLine + std::string(4000, 'x') + "\n");
  // The ignored signal and the size limit stay in the child. An empty report means success; any
  // other text names the step that went wrong.
  const std::string report = InChild([&]() -> std::string {
    if (WriteHistoryPending(dir_.path(), first_, store_x_)) return "the pending file was not written";
    Store(store_x_);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Ten bytes of room let the append begin but not finish one line. The limit holds for each
    // file by itself, so files shorter than the log can still be written. With SIGXFSZ ignored,
    // the write fails with an error instead of ending the process.
    limit.rlim_cur = fs::file_size(log()) + 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto error = CommitHistoryPending(dir_.path());
    if (!error) return "the append did not fail";
    if (error->file != log()) return "the failure names " + error->file.string();
    return {};
  });
  ASSERT_EQ(report, "");
  // The piece that did fit is not a whole line, so it reads as no entry.
  EXPECT_EQ(Read(), std::vector<HistoryEntry>{});
  ASSERT_TRUE(fs::exists(pending()));

  // The next save: its store file is not written in the end, so only what
  // the first one left is appended at the next start...
  ASSERT_EQ(WriteHistoryPending(dir_.path(), second_, store_y_), std::nullopt);
  // The pending file now holds first_ for store_x_ and second_ for store_y_. Given store_x_,
  // recovery appends the former and drops the latter.
  ASSERT_EQ(RecoverHistoryPending(dir_.path(), store_x_), std::nullopt);
  EXPECT_EQ(Read(), first_);

  // ...and when it is written, both, in order.
  WriteText(log(), kHistoryFirstLine);
  ASSERT_EQ(WriteHistoryPending(dir_.path(), first_, store_x_), std::nullopt);
  // The directory still holds store_x_ from the child, so first_ belongs to a save that was made
  // and must survive this second write.
  ASSERT_EQ(WriteHistoryPending(dir_.path(), second_, store_y_), std::nullopt);
  Store(store_y_);
  ASSERT_EQ(CommitHistoryPending(dir_.path()), std::nullopt);
  std::vector<HistoryEntry> both = first_;
  both.insert(both.end(), second_.begin(), second_.end());
  EXPECT_EQ(Read(), both);
  EXPECT_FALSE(fs::exists(pending()));
}

// Root writes any file, so the child gives root up first.
TEST_F(HistoryDir, ReadOnlyHistoryIsAFailedWrite) {
  WriteText(log(), kHistoryFirstLine);
  // The child must be able to create the pending file and the store file here after it has given
  // up root; only the log is closed to it.
  fs::permissions(dir_.path(), fs::perms::all);
  fs::permissions(log(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string report = InChild([&]() -> std::string {
    // The group goes first, because without root the process could no longer change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot give up root";
    if (WriteHistoryPending(dir_.path(), first_, store_x_)) return "the pending file was not written";
    Store(store_x_);
    const auto error = CommitHistoryPending(dir_.path());
    // The reason must be the system's own text for a refused access, so a failure of another kind
    // does not pass.
    if (!error || error->reason != std::strerror(EACCES)) return "no failure, or not the disk's";
    return {};
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadText(log()), kHistoryFirstLine);
  EXPECT_TRUE(fs::exists(pending()));
}

}  // namespace
}  // namespace varnatek
