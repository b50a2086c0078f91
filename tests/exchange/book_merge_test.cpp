// The merge of two books as a table of cases, each a small set of books
// written as rows: "12 Ayla 1=1000 2=900" is row 12 (0-based) named Ayla with
// 10.00 on level 1 and 9.00 on level 2; rows not written are empty places.
#include "exchange/book_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ranking.h"

namespace varnatek {
namespace {

Book Books(const std::string& rows) {
  Book book = MakeDefaultBook();
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line, ';');) {
    std::istringstream words(line);
    int row = 0;
    std::string name;
    if (!(words >> row >> name)) continue;
    SetName(book.PlayerNames[row], name == "-" ? "" : name);
    for (std::string slot; words >> slot;) {
      const auto eq = slot.find('=');
      book.TimeTable[row][std::stoi(slot.substr(0, eq)) - 1] = std::stoul(slot.substr(eq + 1));
    }
  }
  return book;
}

// Each player in use, as "Name 1=1000 2=900", record rows as "#0 ...".
std::map<std::string, std::string> Players(const Book& book) {
  std::map<std::string, std::string> players;
  for (int row = 0; row < kPlayerCount; ++row) {
    if (row >= kRecordRowCount && !RowInUse(book, row)) continue;
    std::string times;
    for (int level = 0; level < kLevelCount; ++level)
      if (book.TimeTable[row][level])
        times += ' ' + std::to_string(level + 1) + '=' + std::to_string(book.TimeTable[row][level]);
    if (row >= kRecordRowCount && NameText(book.PlayerNames[row]).empty() && times.empty())
      continue;  // emptied
    const std::string key =
        row < kRecordRowCount ? "#" + std::to_string(row) : std::string(NameText(book.PlayerNames[row]));
    players[key] = std::string(NameText(book.PlayerNames[row])) + times;
  }
  return players;
}

std::vector<HistoryEntry> Renames(const std::string& text) {
  std::vector<HistoryEntry> renames;
  std::istringstream words(text);
  for (std::string pair; words >> pair;) {
    HistoryEntry entry;
    entry.cause = ChangeCause::kRenamed;
    entry.old_name = pair.substr(0, pair.find('>'));
    entry.name = pair.substr(pair.find('>') + 1);
    renames.push_back(entry);
  }
  return renames;
}

struct Case {
  const char* what;
  const char* base;  // nullptr: two-way
  const char* ours;
  const char* theirs;
  // Players expected, "Name times" each, separated by '|'; record rows are
  // not listed unless they are named "#0"/"#1" here. Or the start of a conflict.
  const char* expected;
  const char* ours_renames = nullptr;
  const char* theirs_renames = nullptr;
};

constexpr Case kCases[] = {
    {"a slot changed on one side only", "12 A 1=1000", "12 A 1=1000 2=2000", "12 A 1=900", "A 1=900 2=2000"},
    {"both sides changed a slot: the better time", "12 A 1=1000", "12 A 1=950", "12 A 1=970", "A 1=950"},
    {"a removed time against an untouched one", "12 A 1=1000 2=500", "12 A 2=500", "12 A 1=1000 2=400",
     "A 2=400"},
    {"a removed time against an improvement", "12 A 1=1000", "12 A", "12 A 1=900", "A 1=900"},
    {"a player removed on one side and untouched on the other", "12 A 1=1000; 13 B 1=800",
     "12 - ; 13 B 1=800", "12 A 1=1000; 13 B 1=700", "B 1=700"},
    {"a player removed on one side and improved on the other", "12 A 1=1000", "12 -", "12 A 1=900",
     "A 1=900"},
    {"a rename told by the row", "12 A 1=1000", "12 Z 1=1000", "12 A 1=900 3=300", "Z 1=900 3=300"},
    {"a rename told by the history, the row moved by an import", "10 C 1=500; 12 A 1=1000",
     "10 Z 1=400; 12 C 1=500", "10 C 1=500; 12 A 1=1000 2=2000", "C 1=500|Z 1=400 2=2000", "A>Z"},
    {"the same, without the history: refused", "10 C 1=500; 12 A 1=1000", "10 Z 1=400; 12 C 1=500",
     "10 C 1=500; 12 A 1=1000 2=2000", "conflict:\"A\" is gone from ours and \"Z\" came with times"},
    {"a rename both ways", "12 A 1=1000", "12 Y 1=1000", "12 Z 1=1000",
     "conflict:\"A\" was renamed \"Y\" in ours and \"Z\" in theirs"},
    {"a new player on each side into the same row", "12 A 1=1000", "12 A 1=1000; 20 X 1=700",
     "12 A 1=1000; 20 Y 2=800", "A 1=1000|X 1=700|Y 2=800"},
    {"the same new player on both sides", "12 A 1=1000", "12 A 1=1000; 20 X 1=700 2=900",
     "12 A 1=1000; 30 X 1=800 2=850", "A 1=1000|X 1=700 2=850"},
    {"record rows matched by row, lowered after", "0 Rec 1=1000; 1 Rec2; 12 A 1=1200",
     "0 Rec 1=990; 1 Rec2; 12 A 1=1200", "0 Top 1=1000; 1 Rec2; 12 A 1=980", "#0 Top 1=980|#1 Rec2|A 1=980"},
    {"a record row renamed on both sides keeps ours' name", "0 Rec; 12 A", "0 Ours; 12 A", "0 Theirs; 12 A",
     "#0 Ours|A"},
    {"two-way: the better time, and a name on one side its own player", nullptr,
     "12 A 1=1000 2=700; 13 B 1=5", "40 A 1=900; 41 C 3=3", "A 1=900 2=700|B 1=5|C 3=3"},
    {"one name on two rows of one side", "12 A", "12 A; 13 A", "12 A",
     "conflict:\"A\" stands in rows 13 and 14 of ours"},
    {"times without a name", "12 A", "12 A; 13 - 1=100", "12 A",
     "conflict:row 14 of ours holds times without a name"},
    {"a side renames a player to the name of one the other side added", "12 A 1=1000", "12 B 1=1000",
     "12 A 1=1000; 13 B 1=10", "conflict:\"B\" would be two players"},
};

TEST(BookMerge, Cases) {
  for (const Case& c : kCases) {
    const Book base = c.base ? Books(c.base) : Book{};
    const Book ours = Books(c.ours);
    const Book theirs = Books(c.theirs);
    BookMergeInput input{c.base ? &base : nullptr, ours, theirs};
    if (c.ours_renames) input.ours_renames = Renames(c.ours_renames);
    if (c.theirs_renames) input.theirs_renames = Renames(c.theirs_renames);
    const BookMerge merged = MergeBooks(input);
    const std::string expected = c.expected;
    if (expected.starts_with("conflict:")) {
      ASSERT_FALSE(merged.ok()) << c.what;
      EXPECT_EQ(merged.conflicts.front().rfind(expected.substr(9), 0), 0u)
          << c.what << ": " << merged.conflicts.front();
      continue;
    }
    ASSERT_TRUE(merged.ok()) << c.what << ": " << merged.conflicts.front();
    std::map<std::string, std::string> got = Players(merged.book);
    std::map<std::string, std::string> want;
    std::istringstream parts(expected);
    for (std::string part; std::getline(parts, part, '|');) {
      const std::string key = part.substr(0, part.find(' '));
      want[key] = key.starts_with("#") ? part.substr(part.find(' ') + 1) : part;
    }
    for (auto it = got.begin(); it != got.end();)
      it = it->first.starts_with("#") && !want.contains(it->first) ? got.erase(it) : std::next(it);
    EXPECT_EQ(got, want) << c.what;
  }
}

TEST(BookMerge, EndsAsAnImportDoes) {
  const Book base = Books("0 R 1=5000; 1 R2 1=5000; 12 A 1=3000; 13 B 1=2000");
  const Book ours = Books("0 R 1=5000; 1 R2 1=5000; 12 A 1=1000; 13 B 1=2000");
  const Book theirs = Books("0 R 1=5000; 1 R2 1=5000; 12 A 1=3000; 13 B 1=1500; 14 C 1=100");
  const BookMerge merged = MergeBooks({&base, ours, theirs});
  ASSERT_TRUE(merged.ok());
  // C's time is the record, and the fastest players stand first from row 10.
  EXPECT_EQ(merged.book.TimeTable[0][0], 100u);
  EXPECT_EQ(NameText(merged.book.PlayerNames[10]), "C");
  EXPECT_EQ(NameText(merged.book.PlayerNames[11]), "A");
  EXPECT_EQ(NameText(merged.book.PlayerNames[12]), "B");
  Book totals = merged.book;
  UpdateTotalSlots(totals);
  EXPECT_EQ(totals, merged.book);
}

TEST(BookMerge, PresetsAndViewState) {
  Book base = Books("12 A");
  Book ours = base, theirs = base;
  ours.ShowPresets[1][5] = 0;
  theirs.ShowPresets[1][6] = 0;
  theirs.ShowPresets[1][5] = 7;
  theirs.ShowPresets[2][5] = 0;
  ours.CurrentLevel = 4;
  theirs.CurrentLevel = 9;
  theirs.RatingMode = 1;
  const BookMerge merged = MergeBooks({&base, ours, theirs});
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(merged.book.ShowPresets[1][5], 0);  // both changed it: ours
  EXPECT_EQ(merged.book.ShowPresets[1][6], 0);  // theirs alone
  EXPECT_EQ(merged.book.ShowPresets[2][5], 0);
  EXPECT_EQ(merged.book.ShowPresets[3][5], 1);
  EXPECT_EQ(merged.book.CurrentLevel, 4);
  EXPECT_EQ(merged.book.RatingMode, 0);
}

TEST(BookMerge, MorePlayersThanRowsIsAConflict) {
  Book base = Books("");
  Book ours = base, theirs = base;
  for (int row = 2; row < kPlayerCount; ++row) SetName(ours.PlayerNames[row], "o" + std::to_string(row));
  SetName(theirs.PlayerNames[50], "newcomer");
  const BookMerge merged = MergeBooks({&base, ours, theirs});
  ASSERT_FALSE(merged.ok());
  EXPECT_NE(merged.conflicts.back().find("99 players, more than the 98 rows"), std::string::npos);
}

}  // namespace
}  // namespace varnatek
