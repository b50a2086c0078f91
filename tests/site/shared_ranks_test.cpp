// The site's rule for equal times: a shared rank in the order they were set,
// the record credited to the first to set it, and a player's averages.
#include "site/shared_ranks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "site/site_pages.h"
#include "support/books.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

HistoryEntry Typed(std::int64_t when, int level, std::string name, std::uint32_t time) {
  return {when, 0, ChangeCause::kTyped, level, std::move(name), "", 0, time};
}

struct Line {
  int row;
  std::optional<int> rank;
  friend bool operator==(const Line&, const Line&) = default;
};

std::vector<Line> LinesOf(const std::vector<RankedRow>& ranking) {
  std::vector<Line> lines;
  for (const RankedRow& line : ranking) lines.push_back({line.row, line.rank});
  return lines;
}

// Rows 12 and 20 on 1:40.00, row 20 first by the history, row 30 after them,
// and the record row 0 on the same time.
Book TiedBook() {
  Book book = testing::UnnamedBook();
  const std::pair<int, const char*> names[] = {{0, "Record"}, {12, "Later"}, {20, "First"}, {30, "Third"}};
  for (const auto& [row, name] : names) SetName(book.PlayerNames[row], name);
  book.TimeTable[0][2] = book.TimeTable[12][2] = book.TimeTable[20][2] = 10000;
  book.TimeTable[30][2] = 10500;
  return book;
}
// The record row reaches its time in the save of the first player's.
const std::vector<HistoryEntry> kTies = {Typed(100, 2, "Record", 10000), Typed(100, 2, "First", 10000),
                                         Typed(200, 2, "Later", 10000), Typed(300, 2, "Third", 10500)};

TEST(ShareRanks, EqualTimesShareARankInTheOrderTheyWereSet) {
  const Book book = TiedBook();
  const struct {
    std::vector<HistoryEntry> history;
    std::vector<Line> lines;
  } cases[] = {
      // The history tells who was first; the record row comes after the players.
      {kTies, {{20, 1}, {12, 1}, {0, std::nullopt}, {30, 3}}},
      // Without it, the rows tell.
      {{}, {{12, 1}, {20, 1}, {0, std::nullopt}, {30, 3}}},
  };
  for (const auto& c : cases) {
    const RecordHistory history = ReplayHistory(book, c.history);
    SiteBook site = MakeSiteBook(book, history.addresses);
    ShareRanks(site, history);
    EXPECT_EQ(LinesOf(site.levels[2]), c.lines) << c.history.size();
    EXPECT_EQ(site.level_ranks[c.lines[1].row][2], 1);
    EXPECT_EQ(site.level_ranks[30][2], 3);
    EXPECT_EQ(site.levels[2][0].difference, std::nullopt);
    EXPECT_EQ(site.levels[2][1].difference, 0u);
    EXPECT_EQ(site.levels[2][3].difference, 500u);
  }
}

// A tie on a total goes to whoever came to it first: the moment the last time
// of that total's own levels got better, the first and the last level of
// each range deciding. Ayla (row 12) and Bob (row 20) stand on one time on
// 1 INT, 54 INT, 1 OLP and 36 OLP; each case gives the moment each of them
// typed each of those, and the row ahead on each total, which a total taken
// over another range, or one level short or long, would put behind.
TEST(ShareRanks, ATieOnATotalGoesToTheFirstToReachItOnItsOwnLevels) {
  const int levels[] = {0, kFirstOlpSlot - 1, kFirstOlpSlot, kLevelCount - 1};
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[12], "Ayla");
  SetName(book.PlayerNames[20], "Bob");
  for (const int row : {12, 20})
    for (const int level : levels) book.TimeTable[row][level] = 5000;
  const struct {
    std::int64_t ayla[4], bob[4];  // the moments on the four levels
    int first[kTotalKindCount];    // the row ahead on the internal, the OLP and the whole total
  } cases[] = {
      {{5, 10, 40, 1}, {2, 20, 3, 30}, {12, 20, 20}},
      {{1, 50, 5, 30}, {60, 55, 10, 20}, {12, 20, 12}},
      {{60, 1, 2, 3}, {4, 50, 5, 6}, {20, 12, 20}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::vector<HistoryEntry> history;
    for (int l = 0; l < 4; ++l) {
      history.push_back(Typed(cases[i].ayla[l], levels[l], "Ayla", 5000));
      history.push_back(Typed(cases[i].bob[l], levels[l], "Bob", 5000));
    }
    std::stable_sort(history.begin(), history.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.when < b.when; });
    const RecordHistory replayed = ReplayHistory(book, history);
    SiteBook site = MakeSiteBook(book, replayed.addresses);
    ShareRanks(site, replayed);
    for (int kind = 0; kind < kTotalKindCount; ++kind) {
      const std::vector<RankedRow>& ranking = site.total_rankings[kind];
      ASSERT_EQ(ranking.size(), 2u);
      EXPECT_EQ(ranking[0].row, cases[i].first[kind]) << "case " << i << ", total " << kind;
      EXPECT_EQ(ranking[0].rank, 1);
      EXPECT_EQ(ranking[1].rank, 1) << "the tie shares no rank";
    }
  }
}

// The pages agree: the index credits the first to set the time, the level's
// history has the one record and no fall for the equal time, and the later
// player's page shows the shared rank.
TEST(ShareRanks, ThePagesCreditTheFirstToSetTheTime) {
  const std::vector<SiteFile> site = BuildSite(TiedBook(), kTies);
  const auto bytes = [&site](std::string_view path) {
    for (const SiteFile& file : site)
      if (file.path == path) return file.bytes;
    return std::string();
  };
  EXPECT_NE(bytes("index.html")
                .find("<a href=\"level/03.html\">3 INT</a></td><td class=\"num\">1:40.00</td><td "
                      "class=\"name holders\"><a href=\"player/first.html\">First</a>, <a "
                      "href=\"player/later.html\">Later</a>, <a href=\"player/record.html\">Record</a></td>"),
            std::string::npos);
  const std::string level = bytes("level/03.html");
  const std::string history = level.substr(level.find("<table class=\"history falls\">"));
  EXPECT_NE(history.find("<td class=\"name\"><a href=\"../player/first.html\">First</a></td>"),
            std::string::npos);
  EXPECT_EQ(history.find(">Later<"), std::string::npos);
  EXPECT_EQ(history.find("player/record.html"), std::string::npos);
  EXPECT_EQ(bytes("index.html").find("Later 1:40.00"), std::string::npos);
  EXPECT_NE(bytes("player/later.html").find("<td class=\"num\">1:40.00</td><td class=\"num\">1</td>"),
            std::string::npos);

  // Where each stands, above the levels.
  const struct {
    const char* page;
    const char* summary;
  } players[] = {
      {"player/first.html",
       "<dd>1: <a href=\"../level/03.html\">3 INT</a></dd>\n<dt>Levels played</dt>\n<dd>1 of 54 "
       "internal, 0 of 36 OLP</dd>\n<dt>Average rank</dt>\n<dd>1.0</dd>"},
      {"player/later.html",
       "<dd>None</dd>\n<dt>Levels played</dt>\n<dd>1 of 54 internal, 0 of 36 OLP</dd>\n<dt>"
       "Average rank</dt>\n<dd>1.0</dd>\n<dt>Average percentage of the record</dt>\n<dd>100.0%</dd>"},
      {"player/third.html",
       "<dt>Average rank</dt>\n<dd>3.0</dd>\n<dt>Average percentage of the record</dt>\n<dd>105.0%"},
  };
  for (const auto& player : players) {
    const std::string page = bytes(player.page);
    EXPECT_LT(page.find(player.summary), page.find("<table")) << player.page;
  }
}

// The averages over several levels, to a tenth.
TEST(PlayerPage, AveragesOverTheLevelsPlayed) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[10], "Best");
  SetName(book.PlayerNames[11], "Some");
  for (const int level : {0, 1, 60}) book.TimeTable[10][level] = 1000;
  book.TimeTable[11][0] = 1100;  // 110%, rank 2
  book.TimeTable[11][1] = 1250;  // 125%, rank 2
  book.TimeTable[11][60] = 900;  // the record, rank 1
  int pages = 0;
  for (const SiteFile& file : BuildSite(book, {})) {
    if (file.path != "player/some.html") continue;
    ++pages;
    EXPECT_NE(
        file.bytes.find("<dd>1: <a href=\"../level/61.html\">7 OLP</a></dd>\n<dt>Levels played</dt>\n<dd>2 "
                        "of 54 internal, 1 of 36 OLP</dd>\n<dt>Average rank</dt>\n<dd>1.7</dd>\n<dt>Average "
                        "percentage of the record</dt>\n<dd>111.7%</dd>"),
        std::string::npos)
        << file.bytes.substr(0, 2000);
  }
  EXPECT_EQ(pages, 1);
}

}  // namespace
}  // namespace varnatek
