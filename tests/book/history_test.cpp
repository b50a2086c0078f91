// varnatek.log: its lines and their one form, lines that are not whole
// entries skipped, the append with its first line, the pending file and what
// a save does when either cannot be written.
#include "book/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "book/book_save.h"
#include "book/history_printer.h"
#include "book/store_file.h"
#include "faults/child_process.h"
#include "support/book_shortcuts.h"
#include "support/history_reference.h"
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
  const std::vector<HistoryEntry> entries = {
      TimeEntry(kWhen, 3, "Dagny", 6233, 5906), Rename(kWhen, "Dag", "Dagny"),
      TimeEntry(kWhen, 65, "", 0, 6133, ChangeCause::kPlayerFile),
      TimeEntry(kWhen, 0, "World record", 7000, 6800, ChangeCause::kRecord)};
  EXPECT_EQ(FormatHistoryLines(entries),
            "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\n"
            "2026-12-22T17:04:11+00:00\t\tDagny\tDag\tDagny\trenamed\n"
            "2026-12-22T18:04:11+01:00\t12 OLP\t\tDNF\t1:01.33\tplayer file\n"
            "2026-12-22T18:04:11+01:00\t1 INT\tWorld record\t1:10.00\t1:08.00\trecord\n");
  // A save's moment to the millisecond; a line in whole seconds stays one.
  HistoryEntry exact = TimeEntry(kWhen, 3, "Dagny", 6233, 5906);
  exact.millisecond = 7;
  const std::string line = FormatHistoryLines({&exact, 1});
  EXPECT_EQ(line, "2026-12-22T18:04:11.007+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\n");
  EXPECT_EQ(ParseHistoryLine(line.substr(0, line.size() - 1)), exact);
  EXPECT_EQ(ParseHistoryLine("2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped")->millisecond,
            kWholeSecond);
}

// Each save's moment is later than the last one's, even within one
// millisecond, and carries its millisecond.
TEST(HistoryFile, EverySavesMomentIsItsOwn) {
  HistoryTime last = HistoryTimeNow();
  for (int i = 0; i < 2000; ++i) {
    const HistoryTime now = HistoryTimeNow();
    ASSERT_GE(now.millisecond, 0);
    ASSERT_LT(now.millisecond, 1000);
    ASSERT_GT(MomentMilliseconds(now.when, now.millisecond), MomentMilliseconds(last.when, last.millisecond));
    last = now;
  }
}

// Every byte a name can hold, every cause, the forms of a time and of the
// offset, dates far apart: what is written reads back the same.
TEST(HistoryFile, EntriesRoundTrip) {
  constexpr ChangeCause kTimeCauses[] = {ChangeCause::kImport,     ChangeCause::kTyped,
                                         ChangeCause::kPlayerFile, ChangeCause::kEmptied,
                                         ChangeCause::kSession,    ChangeCause::kRecord};
  std::vector<HistoryEntry> entries;
  std::string all_bytes;
  for (int b = 1; b < 256; ++b) all_bytes += static_cast<char>(b);
  for (std::size_t at = 0; at < all_bytes.size(); at += kNameMaxLength)
    entries.push_back(TimeEntry(kWhen, static_cast<int>(at % kLevelCount),
                                all_bytes.substr(at, kNameMaxLength), 5, 4294967295u));
  entries.push_back(Rename(0, all_bytes.substr(0, 15), ""));
  entries.push_back(Rename(-86400 * 365, "", all_bytes.substr(240)));
  const std::int32_t offsets[] = {0, 3600, -3600 * 3 - 1800, 3600 * 5 + 2700, 14 * 3600, -12 * 3600};
  const std::uint32_t times[] = {0, 1, 5906, 6000, 59998, 60000, 359999, 360000, 4000000};
  const std::int64_t whens[] = {0, 951782400 /* 2000-02-29 */, kWhen, 4102444799 /* 2099-12-31 */};
  for (std::size_t i = 0; i < std::size(times); ++i)
    for (const std::int64_t when : whens)
      entries.push_back(TimeEntry(when + static_cast<std::int64_t>(i) * 4021,
                                  static_cast<int>(i * 11 % kLevelCount), "Eero", times[i],
                                  times[(i + 1) % std::size(times)], kTimeCauses[i % std::size(kTimeCauses)],
                                  offsets[i % std::size(offsets)]));
  for (std::size_t i = 0; i < entries.size(); i += 3)
    entries[i].millisecond = static_cast<std::int32_t>(i * 37 % 1000);
  const std::string text = kHistoryFirstLine + FormatHistoryLines(entries);
  EXPECT_EQ(ParseHistory(text), entries);
}

TEST(HistoryFile, LinesThatAreNotWholeEntriesAreSkipped) {
  const std::string good = "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped";
  ASSERT_TRUE(ParseHistoryLine(good));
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
      "2026-12-22T18:04:11.12+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11.1200+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11,120+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11.+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11.1x0+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
      "2026-12-22T18:04:11.120Z\t4 INT\tDagny\t1:02.33\t59.06\ttyped",
  };
  for (const char* line : bad) EXPECT_FALSE(ParseHistoryLine(line)) << '"' << line << '"';
  // A foreign line between two entries costs only itself.
  EXPECT_EQ(ParseHistory(good + std::string("\nnot an entry\n") + good + "\n").size(), 2u);
}

// text with changes of its bytes each changed, dropped or added, at places
// next() picks; a byte changed or added is one of bytes.
template <typename Next>
std::string Damaged(std::string text, int changes, std::string_view bytes, Next& next) {
  for (int k = 0; k < changes && !text.empty(); ++k) {
    const std::size_t at = next() % text.size();
    switch (next() % 3) {
      case 0:
        text[at] = bytes[next() % bytes.size()];
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, bytes[next() % bytes.size()]);
    }
  }
  return text;
}

// Whatever damage a line takes, a line read as an entry is the one the entry
// is written as: no damaged line is ever taken for another entry.
TEST(HistoryFile, EveryLineReadIsTheLineOfItsEntry) {
  const std::string lines = FormatHistoryLines(
      std::vector<HistoryEntry>{TimeEntry(kWhen, 3, "Dagny", 6233, 5906), Rename(kWhen, "Dag", "D\x8E\x01g"),
                                TimeEntry(kWhen, 89, "", 0, 4294967295u, ChangeCause::kSession, -34200)});
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const std::string bytes = "0123456789:.-+T\t INTOLPDNFtyped\xC3\x8E\xE2\x98\xBA";
  std::size_t read = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string damaged = Damaged(lines, static_cast<int>(1 + next() % 3), bytes, next);
    std::vector<std::string> whole_lines;
    for (std::size_t start = 0, end; (end = damaged.find('\n', start)) != std::string::npos; start = end + 1)
      whole_lines.push_back(damaged.substr(start, end - start + 1));
    for (const HistoryEntry& entry : ParseHistory(damaged)) {
      const std::string line = FormatHistoryLines(std::span(&entry, 1));
      ASSERT_NE(std::find(whole_lines.begin(), whole_lines.end(), line), whole_lines.end()) << damaged;
      ++read;
    }
  }
  EXPECT_GT(read, 0u);
}

// The reader takes a line in less time than a plain reading (the tabs eight
// bytes a step, a moment in the hour of the line before from its minutes
// on, a plain name by its bytes, a time by its shape): it takes exactly the
// lines the plain reading takes, split in the same places, with the same
// values, whatever damage lines take and in whatever order they come.
TEST(HistoryFile, TheReaderTakesWhatThePlainReadingTakes) {
  std::vector<HistoryEntry> entries;
  const std::uint32_t times[] = {0,     1,      99,     100,     5999,     6000,        59999,
                                 60000, 359999, 360000, 3599999, 36000000, 4294967295u, 6233};
  const std::int32_t offsets[] = {3600, 0, -34200, 50400, -43200};
  const char* const names[] = {"Dagny", "", "G\x94ran", "ABCDEFGHIJKLMNO", "D\x8E\x01g", "Racer 7, \"x\""};
  std::int64_t when = kWhen;
  for (std::size_t i = 0; i < 400; ++i) {
    // Most in the hour of the one before, some across an hour or a day.
    when += i % 17 == 0 ? 86400 + 3599 : static_cast<std::int64_t>(i % 5 * 7);
    HistoryEntry e =
        i % 23 == 0 ? Rename(when, names[i % 6], names[(i + 1) % 6])
                    : TimeEntry(when, static_cast<int>(i * 7 % kLevelCount), names[i % 6], times[i % 14],
                                times[(i * 5 + 3) % 14], static_cast<ChangeCause>(i % 7 == 4 ? 0 : i % 7));
    e.utc_offset = offsets[i / 40 % 5];
    if (i % 3 == 0) e.millisecond = static_cast<std::int32_t>(i * 37 % 1000);
    entries.push_back(e);
  }
  const std::string lines = FormatHistoryLines(entries);
  std::uint32_t seed = 4242;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const std::string bytes = "0123456789:.-+T\t INTOLPDNFtyped\r\x01\x7F\xC3\x8E\xE2\x98\xBA";
  std::size_t taken = 0, refused = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string damaged = Damaged(lines, static_cast<int>(next() % 40), bytes, next);
    HistoryLineParser parser, into_one;
    HistoryLine kept;  // read into line after line, as a long history is
    for (std::size_t start = 0, end; (end = damaged.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string_view line = std::string_view(damaged).substr(start, end - start);
      const std::optional<HistoryLine> read = parser.Read(line);
      ASSERT_EQ(testing::HistoryLineDifference(read, testing::PlainHistoryLine(line)), "") << line;
      ASSERT_EQ(testing::HistoryLineDifference(ReadHistoryLine(line), read), "") << line;
      const bool into = into_one.Read(line, kept);
      ASSERT_EQ(testing::HistoryLineDifference(into ? std::optional(kept) : std::nullopt, read), "") << line;
      ++(read ? taken : refused);
    }
  }
  EXPECT_GT(taken, 50000u);
  EXPECT_GT(refused, 1000u);
}

// A time's text is read by its shape: exactly the text ScriptTime writes is
// taken, for every size of value, and nothing else.
TEST(HistoryFile, TimeTextsAreReadByTheirShapeAsThePlainReadingReadsThem) {
  for (std::uint64_t time = 0; time <= UINT32_MAX; time = time < 400000 ? time + 1 : time * 9 / 8 + 7) {
    const std::string text = ScriptTime(static_cast<std::uint32_t>(time));
    ASSERT_EQ(ParseTimeText(text), static_cast<std::uint32_t>(time)) << text;
  }
  const char* const texts[] = {"",
                               "DNF",
                               "dnf",
                               "0.00",
                               "00.00",
                               "00.01",
                               "60.00",
                               "59.99",
                               "1:00.00",
                               "0:59.99",
                               "01:00.00",
                               "9:59.99",
                               "10:00.00",
                               "09:59.99",
                               "59:59.99",
                               "60:00.00",
                               "1:00:00.00",
                               "0:59:59.99",
                               "01:00:00.00",
                               "1:60:00.00",
                               "1:0:00.00",
                               "11930:27:52.95",
                               "11930:27:52.96",
                               "1:00:00:00.00",
                               "5.00",
                               "05.0",
                               "05.000",
                               "+5.00",
                               " 5.00",
                               "5.00 ",
                               "1:-1.00",
                               "1::00.00",
                               ":00.00",
                               ":59:59.99",
                               "99999999:00:00.00"};
  for (const char* text : texts)
    EXPECT_EQ(ParseTimeText(text), testing::PlainTimeText(text)) << '"' << text << '"';
}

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
  const Book book_x_ = MakeDefaultBook();
  const Book book_y_ = [] {
    Book book = MakeDefaultBook();
    book.TimeTable[4][0] = 5956;
    return book;
  }();
  const std::vector<std::uint8_t> store_x_ = EncodeStoreFile(book_x_);
  const std::vector<std::uint8_t> store_y_ = EncodeStoreFile(book_y_);

  // A pending file as a save writes it before the store file's replace.
  void Pending(const std::vector<std::vector<HistoryEntry>>& saves, const std::vector<std::uint8_t>& store) {
    PendingHistory pending;
    pending.history_size = HistorySize(dir_.path());
    for (const auto& entries : saves) pending.blocks.push_back({StoreChecksum(store), entries});
    ASSERT_TRUE(WriteHistoryPending(dir_.path(), pending));
  }
  // The start on the store file with these bytes.
  Result<> Start(const std::vector<std::uint8_t>& store) {
    PendingHistory left;
    return CommitHistoryPending(dir_.path(), store, left);
  }
};

TEST_F(HistoryDir, AppendMakesTheFileWithItsFirstLineAndAddsWholeLines) {
  EXPECT_EQ(Read(), std::vector<HistoryEntry>{});
  ASSERT_TRUE(AppendHistory(dir_.path(), first_));
  ASSERT_TRUE(AppendHistory(dir_.path(), second_));
  EXPECT_EQ(ReadText(log()), kHistoryFirstLine + FormatHistoryLines(first_) + FormatHistoryLines(second_));
}

// A crash cuts the last line anywhere: the file reads as before that entry,
// and the next append starts on a line of its own, so nothing merges.
TEST_F(HistoryDir, FileCutInItsLastEntryReadsAsBeforeAndTakesTheNextAppendCleanly) {
  const std::string before = kHistoryFirstLine + FormatHistoryLines(first_);
  const std::string last = FormatHistoryLines(second_);
  for (std::size_t cut = 0; cut < last.size(); ++cut) {
    WriteText(log(), before + last.substr(0, cut));
    EXPECT_EQ(Read(), first_) << "cut at " << cut;
    ASSERT_TRUE(AppendHistory(dir_.path(), second_));
    std::vector<HistoryEntry> expected = first_;
    expected.insert(expected.end(), second_.begin(), second_.end());
    EXPECT_EQ(Read(), expected) << "cut at " << cut;
    EXPECT_TRUE(ReadText(log()).ends_with("\n" + last)) << "cut at " << cut;
  }
}

TEST_F(HistoryDir, PendingEntriesAreAppendedOnceWhenTheStoreFileIsTheirs) {
  Pending({first_}, store_x_);
  EXPECT_FALSE(fs::exists(log()));
  Store(store_x_);
  // Killed here: the start finds the pending file and the store file it was for.
  ASSERT_TRUE(Start(store_x_));
  EXPECT_EQ(Read(), first_);
  EXPECT_FALSE(fs::exists(pending()));
  ASSERT_TRUE(Start(store_x_));
  EXPECT_EQ(Read(), first_);
}

TEST_F(HistoryDir, PendingEntriesOfAStoreFileNeverWrittenAreDropped) {
  Store(store_y_);
  Pending({first_}, store_x_);
  // The replace of the store file did not happen.
  ASSERT_TRUE(Start(store_y_));
  EXPECT_EQ(Read(), std::vector<HistoryEntry>{});
  EXPECT_FALSE(fs::exists(pending()));
}

// Killed in the middle of the append's write, or after it and before the
// pending file went: the next start appends what is missing, once. The
// history's size before the append tells what that append made, whatever
// the file ended with before (a line cut short included).
TEST_F(HistoryDir, AnAppendAlreadyMadeIsNotMadeAgain) {
  const std::string lines = FormatHistoryLines(first_);
  for (const std::string& earlier :
       {kHistoryFirstLine + FormatHistoryLines(second_),
        kHistoryFirstLine + FormatHistoryLines(second_).substr(0, 30), std::string()}) {
    const std::string prefix = earlier.empty()           ? kHistoryFirstLine
                               : earlier.ends_with('\n') ? ""
                                                         : "\t(cut short)\n";
    const std::string whole = prefix + lines;
    for (const std::size_t made :
         {whole.size(), whole.find('\n') + 1, whole.find('\n') + 7, std::size_t{5}, std::size_t{0}}) {
      fs::remove(log());
      if (!earlier.empty()) WriteText(log(), earlier);
      Pending({first_}, store_x_);
      WriteText(log(), earlier + whole.substr(0, made));
      Store(store_x_);
      ASSERT_TRUE(Start(store_x_));
      std::vector<HistoryEntry> expected = ParseHistory(earlier);
      expected.insert(expected.end(), first_.begin(), first_.end());
      EXPECT_EQ(Read(), expected) << made << " bytes made after " << earlier.size();
      EXPECT_FALSE(fs::exists(pending()));
    }
  }
}

// Two saves of the same changes in the same second (the old store file put
// back by hand in between) write the same lines: the second is appended all
// the same, as the history had grown by the first before it began.
TEST_F(HistoryDir, TheSameChangesSavedTwiceAreTwoEntries) {
  BookOnDisk on_disk;
  ASSERT_FALSE(SaveBook(dir_.path(), book_y_, first_, on_disk).store.book_error);
  Store(store_x_);
  on_disk = BookOnDisk{store_x_, {}};
  const BookSave again = SaveBook(dir_.path(), book_y_, first_, on_disk);
  ASSERT_FALSE(again.store.book_error);
  EXPECT_EQ(again.history_errors, std::vector<WriteError>{});
  std::vector<HistoryEntry> twice = first_;
  twice.insert(twice.end(), first_.begin(), first_.end());
  EXPECT_EQ(Read(), twice);
}

// A save that finds the store file changed under it gives the merge each
// side's renames: its own entries', and the history's appended on disk
// since the start, where the history still begins as it was and grew;
// otherwise none for that side (the row rule).
std::vector<HistoryEntry> given_ours;
std::optional<std::vector<HistoryEntry>> given_theirs;
Result<Book> CaptureMerge(const Book*, const Book&, const std::vector<HistoryEntry>& ours, const Book&,
                          const std::optional<std::vector<HistoryEntry>>& theirs) {
  given_ours = ours;
  given_theirs = theirs;
  return WriteError{{}, "seen"};
}

TEST_F(HistoryDir, MergeOnSaveIsGivenTheRenamesOfEachSide) {
  const HistoryEntry pulled = Rename(kWhen + 90, "Borek", "Bo");
  const std::string head = std::string(kHistoryFirstLine) + FormatHistoryLines(second_);
  const struct {
    const char* what;
    std::string history_after;
    std::optional<std::vector<HistoryEntry>> theirs;
  } cases[] = {
      {"appended", head + FormatHistoryLines(std::vector{TimeEntry(kWhen + 80, 3, "Ayla", 0, 100), pulled}),
       std::vector<HistoryEntry>{pulled}},
      {"rewritten",
       std::string(kHistoryFirstLine) +
           FormatHistoryLines(std::vector{Rename(kWhen + 70, "Dagny", "D"), pulled}),
       std::nullopt},
      {"not grown", head, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(dir_ / kHistoryFileName, head);
    Store(store_x_);
    BookOnDisk on_disk = StartBookOnDisk(dir_.path(), store_x_).on_disk;
    Store(store_y_);
    WriteText(dir_ / kHistoryFileName, c.history_after);
    given_theirs = std::vector<HistoryEntry>{};
    const BookSave save = SaveBook(dir_.path(), book_x_, first_, on_disk, CaptureMerge);
    ASSERT_TRUE(save.store.book_error);
    EXPECT_EQ(*save.store.book_error,
              (WriteError{dir_ / kStoreFileName, std::string(kChangedUnderSaveReason) + "seen"}));
    EXPECT_EQ(given_ours, std::vector<HistoryEntry>{first_[1]});
    EXPECT_EQ(given_theirs, c.theirs);
    EXPECT_EQ(ReadText(dir_ / kStoreFileName).size(), store_y_.size());
  }
}

// The history cannot be written: the failure comes back, the entries stay
// pending, and the next save, or the next start, appends them before its
// own, in order.
TEST_F(HistoryDir, HistoryThatCannotBeWrittenKeepsItsEntriesForTheNextSave) {
  WriteText(log(), kHistoryFirstLine + std::string(40000, 'x') + "\n");
  const std::size_t size = fs::file_size(log());
  for (const bool next_save : {true, false}) {
    WriteText(log(), kHistoryFirstLine + std::string(40000, 'x') + "\n");
    fs::remove(dir_ / kStoreFileName);
    const std::string report = InChild([&]() -> std::string {
      BookOnDisk on_disk;
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      const rlim_t was = limit.rlim_cur;
      limit.rlim_cur = size + 10;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const BookSave save = SaveBook(dir_.path(), book_x_, first_, on_disk);
      if (save.store.book_error) return "the book was not saved";
      if (save.history_errors.size() != 1 || save.history_errors[0].file != log())
        return "the failure is not the history's alone";
      if (!save.unwritten_lines.empty()) return "pending entries were called unwritten";
      if (!fs::exists(pending())) return "the pending file went";
      if (!next_save) return {};
      limit.rlim_cur = was;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      if (!SaveBook(dir_.path(), book_y_, second_, on_disk).history_errors.empty())
        return "the next save failed";
      return {};
    });
    ASSERT_EQ(report, "") << next_save;
    std::vector<HistoryEntry> expected = first_;
    if (next_save) {
      expected.insert(expected.end(), second_.begin(), second_.end());
    } else {
      EXPECT_EQ(Read(), std::vector<HistoryEntry>{});
      ASSERT_TRUE(Start(store_x_));
    }
    EXPECT_EQ(Read(), expected) << next_save;
    EXPECT_FALSE(fs::exists(pending())) << next_save;
  }
}

// What has the pending file's name but is no file of ours (a directory, a
// FIFO, a link to nothing) is left alone, and the entries go to the
// history directly once the book is in place; where the history cannot take
// them either, they come back for standard error in the history's form.
TEST_F(HistoryDir, PendingFileThatCannotBeMadeSendsTheEntriesStraightToTheHistory) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } obstacles[] = {
      {"a directory", [](const fs::path& file) { fs::create_directory(file); }},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a link to nothing", [](const fs::path& file) { fs::create_symlink("nowhere/at/all", file); }},
  };
  for (const auto& obstacle : obstacles) {
    for (const bool history_writable : {true, false}) {
      fs::remove_all(dir_ / kStoreFileName);
      fs::remove_all(log());
      fs::remove_all(pending());
      obstacle.make(pending());
      if (!history_writable) fs::create_directory(log());
      StartedBookOnDisk started = StartBookOnDisk(dir_.path(), {});
      const BookSave save = SaveBook(dir_.path(), book_y_, first_, started.on_disk);
      EXPECT_FALSE(save.store.book_error) << obstacle.what;
      EXPECT_EQ(fs::symlink_status(pending()).type() == fs::file_type::regular, false) << obstacle.what;
      if (history_writable) {
        EXPECT_EQ(Read(), first_) << obstacle.what;
        EXPECT_EQ(save.unwritten_lines, "") << obstacle.what;
      } else {
        EXPECT_FALSE(save.history_errors.empty()) << obstacle.what;
        EXPECT_EQ(save.unwritten_lines, FormatHistoryLines(first_)) << obstacle.what;
      }
      // Every failure is told, at the start or at the save.
      EXPECT_TRUE(!started.finished_save || !save.history_errors.empty()) << obstacle.what;
    }
  }
}

// A file of that name that is not a history of this version is neither read
// nor appended to; an empty one, or one cut inside its first line, is new.
TEST_F(HistoryDir, ForeignHistoryIsLeftAloneAndAnEmptyOneIsNew) {
  for (const char* foreign : {"varnatek history 2\n", "my own notes\n", "varnatek history 1 and more\n"}) {
    fs::remove(pending());
    WriteText(log(), foreign);
    std::string why_not;
    EXPECT_EQ(ReadHistory(dir_.path(), &why_not), std::vector<HistoryEntry>{});
    EXPECT_EQ(why_not, kForeignHistoryReason) << foreign;
    BookOnDisk on_disk;
    const BookSave save = SaveBook(dir_.path(), book_y_, first_, on_disk);
    ASSERT_EQ(save.history_errors.size(), 1u) << foreign;
    EXPECT_EQ(save.history_errors[0].reason, kForeignHistoryReason);
    EXPECT_EQ(ReadText(log()), foreign);
    EXPECT_TRUE(fs::exists(pending())) << foreign;
    fs::remove(dir_ / kStoreFileName);
  }
  for (const std::string& cut : {std::string(), std::string("varnatek his")}) {
    fs::remove(pending());
    WriteText(log(), cut);
    std::string why_not;
    EXPECT_EQ(ReadHistory(dir_.path(), &why_not), std::vector<HistoryEntry>{});
    EXPECT_EQ(why_not, "");
    ASSERT_TRUE(AppendHistory(dir_.path(), first_));
    EXPECT_EQ(ReadText(log()), kHistoryFirstLine + FormatHistoryLines(first_)) << '"' << cut << '"';
  }
}

// Root writes any file, so the child gives root up first.
TEST_F(HistoryDir, ReadOnlyHistoryIsAFailedWrite) {
  WriteText(log(), kHistoryFirstLine);
  fs::permissions(dir_.path(), fs::perms::all);
  fs::permissions(log(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string report = InChild([&]() -> std::string {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot give up root";
    BookOnDisk on_disk;
    const BookSave save = SaveBook(dir_.path(), book_x_, first_, on_disk);
    if (save.store.book_error) return "the book was not saved";
    if (save.history_errors.size() != 1 || save.history_errors[0].reason != std::strerror(EACCES))
      return "no failure, or not the disk's";
    return {};
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadText(log()), kHistoryFirstLine);
  EXPECT_TRUE(fs::exists(pending()));
}

// A history read as a stream is the history read whole, however its lines
// fall on the reads' boundaries; a line longer than a read is passed over.
// What a line of the history is, for every reader: the bytes up to and with
// its '\n' after the first line, a CR its own, a last line without '\n' and
// a line too long none. Lines one by one and in runs are the same bytes.
TEST_F(HistoryDir, LinesAreSplitByOneRule) {
  const std::string good = "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\n";
  const std::string crlf = "2026-12-22T18:04:11+01:00\t4 INT\tDagny\t1:02.33\t59.06\ttyped\r\n";
  const std::string longest = std::string(kLongestHistoryLine - 1, 'x') + "\n";
  const std::string too_long = std::string(kLongestHistoryLine, 'y') + "\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string head = kHistoryFirstLine;
  const Case cases[] = {
      {"empty", "", {}},
      {"the first line cut short", head.substr(0, 9), {}},
      {"the first line alone", head, {}},
      {"a CR is the line's own", head + crlf + good, {crlf, good}},
      {"a last line without its end is none", head + good + good.substr(0, 30), {good}},
      {"a blank line is a line", head + "\n" + good, {"\n", good}},
      {"the longest line is one", head + good + longest + good, {good, longest, good}},
      {"a longer one is passed over", head + good + too_long + good + too_long, {good, good}},
  };
  for (const Case& c : cases) {
    WriteText(log(), c.bytes);
    HistoryLines lines, runs;
    ASSERT_TRUE(lines.Open(log()).ok() && runs.Open(log()).ok()) << c.what;
    std::vector<std::string> read;
    for (Result<std::string_view> line = lines.NextLine(); line.ok() && !line->empty();
         line = lines.NextLine())
      read.emplace_back(*line);
    EXPECT_EQ(read, c.lines) << c.what;
    std::string in_runs, joined;
    for (Result<std::string_view> run = runs.NextRun(); run.ok() && !run->empty(); run = runs.NextRun())
      in_runs += *run;
    for (const std::string& line : c.lines) joined += line;
    EXPECT_EQ(in_runs, joined) << c.what;
  }
  // From a line's start on; a missing file has no lines, a foreign one is refused.
  WriteText(log(), head + good + crlf);
  HistoryLines from;
  ASSERT_TRUE(from.Open(log()).ok());
  from.SeekTo(head.size() + good.size());
  EXPECT_EQ(from.NextLine().value_or("?"), crlf);
  EXPECT_EQ(from.NextLine().value_or("?"), "");
  fs::remove(log());
  HistoryLines none;
  EXPECT_TRUE(none.Open(log()).ok());
  EXPECT_TRUE(none.missing());
  EXPECT_EQ(none.NextLine().value_or("?"), "");
  WriteText(log(), "some other log\n" + good);
  const Result<> foreign = HistoryLines().Open(log());
  ASSERT_FALSE(foreign.ok());
  EXPECT_EQ(foreign.why_not().reason, kForeignHistoryReason);
}

TEST_F(HistoryDir, StreamReadsEveryEntryAcrossItsChunks) {
  std::vector<HistoryEntry> entries;
  for (int i = 0; i < 40000; ++i)
    entries.push_back(TimeEntry(kWhen + i, i % kLevelCount, "Eero" + std::to_string(i % 7), 0, 100 + i));
  const std::string lines = FormatHistoryLines(entries);
  const std::string long_line = std::string(3 << 20, 'y') + "\n";
  const std::size_t half = lines.find('\n', lines.size() / 2) + 1;
  WriteText(log(), kHistoryFirstLine + lines.substr(0, half) + long_line + lines.substr(half) +
                       "2026-12-22T18:04:11+01:00\t4 IN");
  EXPECT_EQ(Read(), entries);
}

}  // namespace
}  // namespace varnatek
