// varnatek history's runner: the filters, the three forms read back by
// their own parsers, and its refusals and failed writes.
#include "app/history_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "book/history.h"
#include "book/script_form.h"
#include "book/store_file.h"
#include "support/book_shortcuts.h"
#include "support/run_on_book.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadText;
using testing::TempDir;
namespace fs = std::filesystem;

const fs::path kSampleBook = fs::path(VARNATEK_EXAMPLES) / "game" / "book";

// The local time zone for the scope of a test.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~LocalZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

struct Output {
  int status;
  std::string out;
  std::string err;
};

Output Printed(const HistoryCommand& command, const fs::path& dir = kSampleBook) {
  TempDir files;
  std::FILE* out = std::fopen((files / "out").c_str(), "w");
  std::FILE* err = std::fopen((files / "err").c_str(), "w");
  HistoryCommand in_dir = command;
  in_dir.book_dir = dir.string();
  const int status = testing::RunOnBook(in_dir, Streams{out, err}, RunHistory);
  std::fclose(out);
  std::fclose(err);
  return {status, ReadText(files / "out"), ReadText(files / "err")};
}

HistoryCommand Command(std::optional<std::string> player, std::optional<int> level = std::nullopt,
                       std::optional<std::string> since = std::nullopt) {
  HistoryCommand command;
  command.player = std::move(player);
  command.level = level;
  command.since = std::move(since);
  return command;
}

// The rows a run printed under the heading, each with its blanks run together.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t i = text.find('\n') + 1; i != 0 && i < text.size(); ++i) {
    if (text[i] == '\n') {
      rows.push_back(row);
      row.clear();
    } else if (text[i] != ' ' || (!row.empty() && row.back() != ' ')) {
      row += text[i];
    }
  }
  return rows;
}

// The sample's history leads from the default book to the sample's book:
// each entry's old value is what the book held, its new value what it holds
// after, for the player of that name.
TEST(SampleHistory, LeadsFromTheDefaultBookToTheSampleBook) {
  std::string why_not;
  const std::vector<HistoryEntry> entries = ReadHistory(kSampleBook, &why_not);
  ASSERT_EQ(why_not, "");
  const std::string text = ReadText(kSampleBook / kHistoryFileName);
  ASSERT_TRUE(text.starts_with(kHistoryFirstLine));
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') - 1));
  Book book = MakeDefaultBook();
  auto row_of = [&](const std::string& name) {
    for (int row = 0; row < kPlayerCount; ++row)
      if (NameText(book.PlayerNames[row]) == name) return row;
    ADD_FAILURE() << "no player " << name;
    return 0;
  };
  for (const HistoryEntry& e : entries) {
    if (!e.level) {
      SetName(book.PlayerNames[row_of(e.old_name)], e.name);
      continue;
    }
    std::uint32_t& slot = book.TimeTable[row_of(e.name)][*e.level];
    EXPECT_EQ(slot, e.old_time) << e.name << " " << ScriptLevel(*e.level);
    slot = e.new_time;
  }
  const Book sample = ReadStoreFile(kSampleBook);
  EXPECT_EQ(book.TimeTable, sample.TimeTable);
  EXPECT_EQ(book.PlayerNames, sample.PlayerNames);
}

TEST(HistoryCommand, TextInColumnsForAPerson) {
  const Output run = Printed(Command("Dag"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "When                       Level  Player  Old        New    Cause\n"
            "2026-11-03T20:14:52+01:00         Dag     Player 14  Dag    renamed\n"
            "2026-11-17T19:45:30+01:00         Dagny   Dag        Dagny  renamed\n");
  EXPECT_EQ(Printed(Command("Borek", 4)).out,
            "When                       Level  Player  Old      New      Cause\n"
            "2026-11-10T21:02:07+01:00  5 INT  Borek       DNF  1:00.00  typed\n"
            "2026-11-17T19:45:30+01:00  5 INT  Borek   1:00.00      DNF  emptied\n");
}

// A history whose rows pass the text form's memory (they wait in a temporary
// file for the widths): every row in order, in the widths the longest name,
// which comes last, sets from the first row on.
TEST(HistoryCommand, TextRowsBeyondMemoryKeepTheirOrderAndWidths) {
  TempDir dir;
  ASSERT_FALSE(WriteStoreFile(MakeDefaultBook(), dir.path()).book_error);
  // Far more rows than are held in memory (a few MB), through the temporary
  // file and back: moments in the hour of the row before and in another,
  // to the millisecond and in whole seconds, renames among the times.
  constexpr int kEntries = 400000;
  std::vector<HistoryEntry> entries(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    HistoryEntry& e = entries[i];
    e.when = 1767225600 + i * 7;
    e.utc_offset = i / 50000 % 2 == 0 ? 3600 : -34200;
    if (i % 3 == 0) e.millisecond = i % 1000;
    e.name = i == kEntries - 1 ? "Fifteen letters" : "P" + std::to_string(i % 100);
    if (i % 1001 == 0) {
      e.cause = ChangeCause::kRenamed;
      e.old_name = "Q" + std::to_string(i % 10);
    } else {
      e.cause = i % 2 == 0 ? ChangeCause::kImport : ChangeCause::kTyped;
      e.level = i % kLevelCount;
      e.old_time = 6000 + i % 500;
      e.new_time = e.old_time - 1;
    }
  }
  ASSERT_TRUE(AppendHistory(dir.path(), entries));
  const Output run = Printed(HistoryCommand{}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(run.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), kEntries + 1u);
  const std::size_t cause_column = lines[0].find("Cause");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const HistoryEntry& e = entries[i - 1];
    const std::string when = ScriptWhen(MomentOf(e));
    ASSERT_EQ(lines[i].substr(0, when.size()), when) << i;
    ASSERT_EQ(lines[i].substr(cause_column), CauseWord(e.cause)) << i;
    if (e.level) {
      ASSERT_NE(lines[i].find("  " + ScriptLevel(*e.level) + "  "), std::string::npos) << i;
    }
  }
  EXPECT_NE(lines.back().find("Fifteen letters"), std::string::npos);
}

TEST(HistoryCommand, FiltersByPlayerLevelAndLocalDay) {
  LocalZone zone("PST8");
  EXPECT_EQ(Rows(Printed(Command("Ayla")).out).size(), 9u);  // the rename and eight times
  EXPECT_EQ(Rows(Printed(Command("Player 13")).out),
            std::vector<std::string>{"2026-11-03T20:14:52+01:00 Ayla Player 13 Ayla renamed"});
  EXPECT_EQ(Rows(Printed(Command("Ayl")).out), std::vector<std::string>{});
  EXPECT_EQ(Rows(Printed(Command("Ayla\u2603")).out), std::vector<std::string>{});
  EXPECT_EQ(Rows(Printed(Command(std::nullopt, 0)).out),
            (std::vector<std::string>{"2026-11-03T20:14:52+01:00 1 INT Ayla DNF 1:04.18 typed",
                                      "2026-11-10T21:02:07+01:00 1 INT Ayla 1:04.18 1:01.40 typed",
                                      "2026-12-01T18:22:40+01:00 1 INT Ayla 1:01.40 59.06 typed"}));
  EXPECT_EQ(Rows(Printed(Command("Ayla", kFirstOlpSlot, "2026-11-24")).out),
            (std::vector<std::string>{"2026-11-24T20:31:12+01:00 1 OLP Ayla 48.90 45.02 typed",
                                      "2026-12-08T20:05:19+01:00 1 OLP Ayla 45.02 43.21 typed"}));
  // 2026-12-01T18:22:40+01:00 is still the first of December on the Pacific
  // coast, and already the second fourteen hours east of Greenwich.
  EXPECT_EQ(Rows(Printed(Command(std::nullopt, std::nullopt, "2026-12-02")).out).size(), 1u);
  LocalZone east("XYZ-14");
  EXPECT_EQ(Rows(Printed(Command(std::nullopt, std::nullopt, "2026-12-02")).out).size(), 3u);
}

TEST(HistoryCommand, RefusalsAndFailures) {
  for (const char* since : {"2026-11-31", "2026-1-05", "yesterday", ""}) {
    const Output run = Printed(Command(std::nullopt, std::nullopt, since));
    EXPECT_EQ(run.status, 2) << since;
    EXPECT_EQ(run.out, "") << since;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << since;
  }
  TempDir dir;
  ASSERT_FALSE(WriteStoreFile(MakeDefaultBook(), dir.path()).book_error);
  const Output none = Printed(Command(std::nullopt), dir.path());
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  fs::create_directory(dir / kHistoryFileName);
  const Output unreadable = Printed(Command(std::nullopt), dir.path());
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_TRUE(unreadable.err.starts_with("varnatek: cannot read ")) << unreadable.err;
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  HistoryCommand sample = Command(std::nullopt);
  sample.book_dir = kSampleBook.string();
  EXPECT_EQ(testing::RunOnBook(sample, Streams{full, err}, RunHistory), 1);
  std::fclose(full);
  std::fclose(err);
}

// CSV and JSON read back by Python's own readers give the entries' fields,
// for the sample's history and for names with every byte a name can hold.
TEST(HistoryCommand, CsvAndJsonReadBackByParsers) {
  TempDir dir;
  ASSERT_FALSE(WriteStoreFile(MakeDefaultBook(), dir.path()).book_error);
  std::vector<HistoryEntry> entries = ReadHistory(kSampleBook);
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  for (std::size_t at = 0; at < bytes.size(); at += kNameMaxLength)
    entries.push_back(
        {1797959051, -9000, ChangeCause::kImport, 7, bytes.substr(at, kNameMaxLength), {}, 0, 6133});
  entries.push_back({1797959051, 0, ChangeCause::kRenamed, std::nullopt, "a,\"b\"", "\x01\"\\", 0, 0});
  testing::WriteText(dir / kHistoryFileName, kHistoryFirstLine + FormatHistoryLines(entries));

  std::string expected;
  for (const HistoryEntry& e : entries) {
    auto time = [&](std::uint32_t t) { return e.level && t != 0 ? std::to_string(t) : std::string(); };
    expected += ScriptWhen(e.when, e.utc_offset) + "\t" + (e.level ? ScriptLevel(*e.level) : "") + "\t" +
                ScriptName(e.name) + "\t" + ScriptName(e.old_name) + "\t" + time(e.old_time) + "\t" +
                time(e.new_time) + "\t" + std::string(CauseWord(e.cause)) + "\n";
  }
  HistoryCommand command;
  command.format = HistoryCommand::Format::kCsv;
  const Output csv = Printed(command, dir.path());
  command.format = HistoryCommand::Format::kJson;
  const Output json = Printed(command, dir.path());
  ASSERT_EQ(csv.status, 0);
  ASSERT_EQ(json.status, 0);
  testing::WriteText(dir / "csv", csv.out);
  testing::WriteText(dir / "json", json.out);
  testing::WriteText(dir / "check.py", R"(import csv, io, json, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.count(b'\n') == raw.count(b'\r\n'), 'a line end without CR'
rows = list(csv.reader(io.StringIO(raw.decode('utf-8'), newline='')))
assert rows[0] == ['when', 'level', 'name', 'old_name', 'old_time', 'new_time', 'cause'], rows[0]
out = ['\t'.join(row) for row in rows[1:]]
document = json.loads(open(sys.argv[2], 'rb').read().decode('utf-8'))
assert document['version'] == 1
keys = ['when', 'level', 'name', 'old_name', 'old_time', 'new_time', 'cause']
for entry in document['entries']:
    assert list(entry) == keys, list(entry)
    out.append('\t'.join('' if entry[k] is None else str(entry[k]) for k in keys))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)");
  const std::string command_line = "python3 " + (dir / "check.py").string() + " " + (dir / "csv").string() +
                                   " " + (dir / "json").string() + " >" + (dir / "read").string() + " 2>&1";
  ASSERT_EQ(std::system(command_line.c_str()), 0) << ReadText(dir / "read");
  EXPECT_EQ(ReadText(dir / "read"), expected + expected);
}

}  // namespace
}  // namespace varnatek
