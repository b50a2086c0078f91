// The site's pages: the files of empty and full books,
// the same bytes from the same book, hostile names escaped.
#include "site/site_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "book/history.h"
#include "book/script_form.h"
#include "book/store_file.h"
#include "site/site_book.h"
#include "site_test_books.h"
#include "support/books.h"
#include "times/ratings.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

// The pointer refers into the vector passed in and is null when no file has the path. With a
// temporary site it is good only until the end of the full expression, so callers that pass one
// copy the bytes there.
const SiteFile* FileAt(const std::vector<SiteFile>& site, std::string_view path) {
  const auto file =
      std::find_if(site.begin(), site.end(), [path](const SiteFile& f) { return f.path == path; });
  return file == site.end() ? nullptr : &*file;
}

// A set drops duplicates, so comparing its size with the site's shows whether two files share a
// path.
std::set<std::string> PathsOf(const std::vector<SiteFile>& site) {
  std::set<std::string> paths;
  for (const SiteFile& file : site) paths.insert(file.path);
  return paths;
}

TEST(BuildSite, TheFilesOfEmptyOneAndFullBooks) {
  Book one = testing::UnnamedBook();
  SetName(one.PlayerNames[20], "Solo");
  one.TimeTable[20][5] = 4321;
  const struct {
    Book book;
    std::size_t players;
  } cases[] = {{testing::UnnamedBook(), 0}, {one, 1}, {testing::FullBook(), kPlayerCount - kRecordRowCount}};
  for (const auto& c : cases) {
    const std::vector<SiteFile> site = BuildSite(c.book, {});
    // The index, the stylesheet, the players side by side and book.json.
    ASSERT_EQ(site.size(), 4 + kLevelCount + c.players);
    EXPECT_EQ(site[0].path, kSiteIndexPage);
    EXPECT_EQ(PathsOf(site).size(), site.size());
    for (const SiteFile& file : site) {
      if (!file.path.ends_with(".html")) continue;
      EXPECT_TRUE(file.bytes.starts_with("<!DOCTYPE html>\n<html lang=\"en\">")) << file.path;
      EXPECT_NE(file.bytes.find("<title>"), std::string::npos) << file.path;
      EXPECT_TRUE(file.bytes.ends_with("</html>\n")) << file.path;
      EXPECT_EQ(file.bytes.find("<script"), std::string::npos) << file.path;
    }
  }
  const std::vector<SiteFile> site = BuildSite(one, {});
  ASSERT_TRUE(FileAt(site, "player/solo.html"));
  EXPECT_NE(FileAt(site, "level/06.html")->bytes.find("43.21"), std::string::npos);
}

TEST(BuildSite, SameBookAndHistorySameBytes) {
  const auto sample = testing::ImportedSample();
  EXPECT_EQ(BuildSite(sample.book, sample.history, "T"), BuildSite(sample.book, sample.history, "T"));
  EXPECT_NE(BuildSite(sample.book, sample.history, "T"), BuildSite(sample.book, {}, "T"));
}

// Every awkward name comes out escaped, as its glyphs, in a page of its own
// that stays in player/.
TEST(BuildSite, HostileNamesAreEscapedGlyphs) {
  Book book = testing::UnnamedBook();
  const char* names[] = {"<b>\"x'&", "../../etc", "\x01\x1b\x7f", "\xe9\xfe\xff", "</td>"};
  for (int i = 0; i < 5; ++i) {
    SetName(book.PlayerNames[10 + i], names[i]);
    book.TimeTable[10 + i][0] = 1000 + i;
  }
  const std::vector<SiteFile> site = BuildSite(book, {}, "<Title & \x01>");
  for (const SiteFile& file : site) {
    EXPECT_EQ(file.path.find(".."), std::string::npos);
    EXPECT_EQ(file.bytes.find('\x1b'), std::string::npos) << file.path;
    if (!file.path.ends_with(".html")) continue;
    EXPECT_EQ(file.bytes.find("<b>"), std::string::npos) << file.path;
    EXPECT_EQ(file.bytes.find("</td>\""), std::string::npos) << file.path;
  }
  // The data holds the names as JSON strings, and no byte that is not UTF-8.
  const std::string& data = FileAt(site, "book.json")->bytes;
  EXPECT_NE(data.find("{\"version\":2,\"title\":\"<Title & \xEF\xBF\xBD>\""), std::string::npos);
  EXPECT_NE(data.find("\"name\":\"<b>\\\"x'&\""), std::string::npos);
  const std::string& level = FileAt(site, "level/01.html")->bytes;
  EXPECT_NE(level.find("&lt;b&gt;&quot;x&#39;&amp;"), std::string::npos);
  EXPECT_NE(level.find(ScriptName(std::string_view("\xe9\xfe\xff"))), std::string::npos);
  EXPECT_NE(level.find("\xE2\x98\xBA\xE2\x86\x90\xE2\x8C\x82"),
            std::string::npos);  // the glyphs of 1, 27, 127
  EXPECT_NE(level.find("&lt;/td&gt;"), std::string::npos);
  EXPECT_NE(FileAt(site, kSiteIndexPage)->bytes.find("<title>&lt;Title &amp; \xEF\xBF\xBD&gt;</title>"),
            std::string::npos);
  EXPECT_TRUE(FileAt(site, "player/etc.html"));
}

// The record rows are a line of their own beside the ranking, with no page,
// and the players are ranked from the first; the colours follow the book's
// rating mode.
TEST(BuildSite, LevelRankingAsTheMultiplayerViewListsIt) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[0], "Record");
  SetName(book.PlayerNames[12], "Fast");
  SetName(book.PlayerNames[13], "Slow");
  book.TimeTable[0][0] = 1442;
  book.TimeTable[12][0] = 1442;
  book.TimeTable[13][0] = 1600;  // 110% of 1442; Beg in the reference table
  const std::string percentage = FileAt(BuildSite(book, {}), "level/01.html")->bytes;
  EXPECT_NE(percentage.find("<p class=\"record-rows\">Record row: <span class=\"record-name\">Record</span> "
                            "14.42.</p>"),
            std::string::npos);
  EXPECT_EQ(percentage.find("<tr class=\"record\""), std::string::npos);
  EXPECT_EQ(percentage.find("player/record.html"), std::string::npos);
  EXPECT_NE(percentage.find("<tr class=\"player\" id=\"fast\"><td class=\"num\">1</td>"), std::string::npos);
  EXPECT_NE(percentage.find("<td class=\"num c10 r1\" title=\"-110%, 110% of the best time\">+01.58</td>"),
            std::string::npos);
  book.RatingMode = kReferenceMode;
  const std::string reference = FileAt(BuildSite(book, {}), "level/01.html")->bytes;
  EXPECT_NE(reference.find("<td class=\"num c3 r5\" title=\"Beg, 110% of the best time\">+01.58</td>"),
            std::string::npos);
}

// With a history: the index names the newest record with its date, the level
// page charts its record and the player page the improvements.
TEST(BuildSite, HistoryOnTheIndexTheLevelAndThePlayer) {
  const auto sample = testing::ImportedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  const std::string& index = FileAt(site, kSiteIndexPage)->bytes;
  EXPECT_NE(index.find("Last change: <time datetime=\"2026-12-23T21:00:00+01:00\"><span class=\"day\">2026-12-23</span> 21:00</time>"), std::string::npos);
  EXPECT_NE(index.find("<li><a href=\"level/04.html\">4 INT</a>: Borek 1:17.77, was 1:19.24 by Ayla, <span "
                       "class=\"date\"><time datetime=\"2026-12-23T21:00:00+01:00\"><span class=\"day\">2026-12-23</span> 21:00</time></span></li>"),
            std::string::npos);
  const std::string& level = FileAt(site, "level/04.html")->bytes;
  EXPECT_NE(level.find("<svg class=\"chart\""), std::string::npos);
  EXPECT_NE(level.find("<title>Borek 1:17.77, 2026-12-23 21:00</title>"), std::string::npos);
  EXPECT_NE(FileAt(site, "player/borek.html")
                ->bytes.find("<a href=\"../level/04.html\">4 INT</a></td><td "
                             "class=\"num\">1:17.77</td><td class=\"num\">1:25.52</td>"),
            std::string::npos);
  EXPECT_EQ(BuildSite(sample.book, {})[0].bytes.find("<svg"), std::string::npos);
}

// Keepers in two time zones: where the moments a page shows were written in
// more than one offset, each names its own, so that the falls read in order;
// the chart's axis tells each end as the pages do; a page whose moments share
// one offset tells them as a one-zone site does.
TEST(BuildSite, MomentsInTwoOffsetsNameTheirOffsets) {
  auto sample = testing::ImportedSample();
  const std::vector<SiteFile> one_zone = BuildSite(sample.book, sample.history);
  // Borek's record saved in Tokyo: the same instant, 05:00 the next morning there.
  for (HistoryEntry& entry : sample.history)
    if (entry.when == testing::kRecordDay) entry.utc_offset = 9 * 3600;
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  const std::string tokyo =
      "<time datetime=\"2026-12-24T05:00:00+09:00\"><span class=\"day\">2026-12-24</span> "
      "05:00\xC2\xA0UTC+9</time>";
  const auto count = [](const std::string& bytes, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = bytes.find(text, at)) != std::string::npos; at += text.size()) ++n;
    return n;
  };
  const std::string& falls = FileAt(site, kSiteHistoryPage)->bytes;
  EXPECT_EQ(falls.find("<td class=\"date\">"), falls.find("<td class=\"date\">" + tokyo));
  ASSERT_GT(count(falls, "<td class=\"date\">"), 1u);
  EXPECT_EQ(count(falls, "\xC2\xA0UTC+1</time></td>") + 1, count(falls, "<td class=\"date\">"));

  const std::string& index = FileAt(site, kSiteIndexPage)->bytes;
  EXPECT_NE(index.find("Last change: " + tokyo), std::string::npos);
  EXPECT_NE(index.find("by Ayla, <span class=\"date\">" + tokyo + "</span></li>"), std::string::npos);
  EXPECT_NE(index.find("\xC2\xA0UTC+1</time></span></li>"), std::string::npos);

  const std::string& level = FileAt(site, "level/04.html")->bytes;
  EXPECT_NE(level.find("<title>Borek 1:17.77, 2026-12-24 05:00\xC2\xA0UTC+9</title>"), std::string::npos);
  EXPECT_NE(level.find("<td class=\"date\">" + tokyo), std::string::npos);
  const std::size_t table = level.find("<tr class=\"fall\"><td class=\"num\">1</td><td class=\"date\">");
  ASSERT_NE(table, std::string::npos);
  const std::string first_row = level.substr(table, level.find("</td>", table + 60) - table);
  EXPECT_NE(first_row.find("<span class=\"day\">2026-12-22</span> 08:15\xC2\xA0UTC+1</time>"),
            std::string::npos)
      << first_row;
  // Within two days: the axis starts at the first step as its row tells it.
  EXPECT_NE(level.find(">2026-12-22 08:15\xC2\xA0UTC+1</text>"), std::string::npos);

  EXPECT_NE(FileAt(site, "player/borek.html")->bytes.find("<td class=\"date\">" + tokyo), std::string::npos);
  const std::string& feed = FileAt(site, "feed.atom")->bytes;
  EXPECT_NE(feed.find("was Ayla 1:19.24, 2026-12-24 05:00\xC2\xA0UTC+9.</summary>"), std::string::npos) << feed;
  EXPECT_NE(feed.find("\xC2\xA0UTC+1.</summary>"), std::string::npos);
  // Ayla's improvements all came before: her page tells them as before,
  // up to the chart's end, the newest moment.
  const std::string& ayla = FileAt(site, "player/ayla.html")->bytes;
  const std::string& ayla_before = FileAt(one_zone, "player/ayla.html")->bytes;
  EXPECT_EQ(ayla.find("\xC2\xA0UTC"), std::string::npos);
  EXPECT_EQ(ayla.substr(ayla.find("</svg>")), ayla_before.substr(ayla_before.find("</svg>")));
}

// A total with levels missing says how many it has, the legend says what
// each rating means, and each rated cell carries its class's mark.
TEST(BuildSite, TotalsAndRatingsSayWhatTheyAre) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[10], "Some");
  SetName(book.PlayerNames[11], "All");
  for (int level = 0; level < kLevelCount; ++level) book.TimeTable[11][level] = 3000;
  for (int level = 0; level < 30; ++level) book.TimeTable[10][level] = 3500;
  const std::vector<SiteFile> site = BuildSite(book, {});
  const std::string& index = site[0].bytes;
  EXPECT_NE(index.find("Some</a><span class=\"note\">30 of 54 levels</span>"), std::string::npos);
  EXPECT_NE(index.find("Some</a><span class=\"note\">30 of 90 levels</span>"), std::string::npos);
  EXPECT_EQ(index.find("All</a><span class=\"note\">"), std::string::npos);
  EXPECT_NE(index.find("counts 10:00.00"), std::string::npos);
  EXPECT_NE(index.find("<span class=\"c10 r1\">-110%</span> up to 110% of the best time;"),
            std::string::npos);
  EXPECT_NE(index.find("<span class=\"c9 r6\">201%-</span> over 200%.</span>"), std::string::npos);
  const std::string& some = FileAt(site, "player/some.html")->bytes;
  EXPECT_NE(
      some.find("<th scope=\"row\">OLP</th><td class=\"num\">6:00:00.00</td><td class=\"num\"></td><td>0 of "
                "36 levels</td>"),
      std::string::npos);
  // 3500 against 3000: 116%, in the second class.
  EXPECT_NE(some.find("<td class=\"num c2 r2\" title=\"-125%, 116% of the best time\">+05.00</td>"),
            std::string::npos);
}

// Every record fall on one page, newest first, each linked to the level, the
// holder's place in its ranking and the holder's page.
TEST(BuildSite, TheHistoryPageListsTheFallsNewestFirst) {
  const auto sample = testing::ImportedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  const SiteFile* page = FileAt(site, kSiteHistoryPage);
  ASSERT_TRUE(page);
  const std::string& bytes = page->bytes;
  const std::size_t first = bytes.find("<tbody>\n<tr>");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(
      bytes.find("<tr><td class=\"date\">", first),
      bytes.find("<tr><td class=\"date\"><time datetime=\"2026-12-23T21:00:00+01:00\"><span class=\"day\">2026-12-23</span> 21:00</time></td><td><a href=\"level/04.html\">4 INT</a></td><td "
                 "class=\"num\"><a href=\"level/04.html#borek\">1:17.77</a></td><td class=\"name\"><a "
                 "href=\"player/borek.html\">Borek</a></td><td>Ayla 1:19.24</td></tr>"));
  EXPECT_NE(FileAt(site, "level/04.html")->bytes.find("<tr class=\"player\" id=\"borek\">"),
            std::string::npos);
  EXPECT_NE(site[0].bytes.find("<a href=\"history.html\">Record history</a>"), std::string::npos);
  EXPECT_FALSE(FileAt(BuildSite(sample.book, {}), kSiteHistoryPage));

  // One player bettering a level 1001 times: the newest thousand, and where the rest are.
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[10], "Fast");
  book.TimeTable[10][0] = 5000;
  std::vector<HistoryEntry> entries;
  for (int i = 0; i < 1001; ++i)
    entries.push_back({1000 + i * 86400, 0, ChangeCause::kTyped, 0, "Fast", "",
                       i == 0 ? 0u : static_cast<std::uint32_t>(6001 - i),
                       static_cast<std::uint32_t>(6000 - i)});
  const std::vector<SiteFile> busy = BuildSite(book, entries);
  const std::string& falls = FileAt(busy, kSiteHistoryPage)->bytes;
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = falls.find("<tr><td class=\"date\">", at)) != std::string::npos; ++at)
    ++rows;
  EXPECT_EQ(rows, 1000u);
  EXPECT_NE(falls.find("The newest 1000 of 1001 record falls"), std::string::npos);
  EXPECT_NE(falls.find(">50.00</a>"), std::string::npos);
  EXPECT_EQ(falls.find(">1:00.00<"), std::string::npos);
}

// The feed names each fall by the book, its level, moment and holder, the
// same in every publish; the data holds the falls and the rankings the pages
// show.
TEST(BuildSite, TheFeedAndTheData) {
  const auto sample = testing::ImportedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history, "Our & times");
  const SiteFile* feed = FileAt(site, "feed.atom");
  ASSERT_TRUE(feed);
  EXPECT_TRUE(
      feed->bytes.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed "
                              "xmlns=\"http://www.w3.org/2005/Atom\">\n<title>Our &amp; times: new "
                              "records</title>\n<id>tag:varnatek,2026:book-" +
                              std::to_string(sample.history.front().when) + "</id>\n"
                              "<updated>2026-12-23T21:00:00+01:00</updated>"));
  const std::size_t entry = feed->bytes.find("<entry>");
  EXPECT_EQ(feed->bytes.find("<id>", entry),
            feed->bytes.find("<id>tag:varnatek,2026:book-" + std::to_string(sample.history.front().when) +
                             ":level-4:" + std::to_string(testing::kRecordDay) + ":Borek</id>"));
  EXPECT_NE(feed->bytes.find("<link rel=\"alternate\" type=\"text/html\" href=\"level/04.html#borek\"/>"),
            std::string::npos);
  const std::string& data = FileAt(site, "book.json")->bytes;
  EXPECT_NE(
      data.find("\"records\":[\n{\"when\":\"2026-12-23T21:00:00+01:00\",\"number\":4,\"heading\":\"4 "
                "INT\",\"row\":12,\"player\":\"borek\",\"name\":\"Borek\",\"time\":7777,\"was_player\":"
                "\"ayla\",\"was_name\":\"Ayla\",\"was_time\":7924}"),
      std::string::npos);
  EXPECT_NE(site[0].bytes.find("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New records\" "
                               "href=\"feed.atom\">"),
            std::string::npos);
  EXPECT_FALSE(FileAt(BuildSite(sample.book, {}), "feed.atom"));
}

// Every player side by side: a column each in name order, a row each level,
// the best time marked, the totals last.
TEST(BuildSite, ThePlayersSideBySide) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[10], "Zed");
  SetName(book.PlayerNames[11], "Abe");
  book.TimeTable[10][0] = 1000;
  book.TimeTable[11][0] = 1200;
  book.TimeTable[11][1] = 900;
  const std::string page = FileAt(BuildSite(book, {}), kSiteComparePage)->bytes;
  EXPECT_NE(page.find("<a href=\"player/abe.html\" title=\"Abe\">Abe</a></th><th scope=\"col\" "
                      "class=\"num\"><a href=\"player/zed.html\" title=\"Zed\">Zed</a></th>"),
            std::string::npos);
  // On paper the players come in tables of a few columns, every one of them.
  EXPECT_NE(page.find("<table class=\"compare printed\">"), std::string::npos);
  EXPECT_NE(page.find("1 INT</a></th><td class=\"num\">12.00</td><td class=\"num best\" title=\"The best "
                      "time\">10.00</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("2 INT</a></th><td class=\"num best\" title=\"The best time\">09.00</td><td "
                      "class=\"num\"></td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Total</th><td class=\"num\">14:40:21.00</td>"), std::string::npos);
}

// The game's sample as it is shipped, with its own history.
testing::BookWithHistory ShippedSample() {
  const std::filesystem::path dir = std::filesystem::path(VARNATEK_EXAMPLES) / "game" / "book";
  return {ReadStoreFile(dir), ReadHistory(dir)};
}

// A level's history lists its records from the first one: Ayla's first
// record on 1 INT, typed in the save that named her; Borek's time on 5 INT,
// emptied a week later, is a record and no "DNF" after it; a level never
// timed says so in words, with no chart.
TEST(BuildSite, ALevelsHistoryListsRecordsFromTheFirst) {
  const auto sample = ShippedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  const std::string& first = FileAt(site, "level/01.html")->bytes;
  const std::size_t history = first.find("<h2>Record history</h2>");
  ASSERT_NE(history, std::string::npos);
  EXPECT_NE(first.find("<tbody>\n<tr class=\"fall\"><td class=\"num\">1</td><td class=\"date\"><time "
                       "datetime=\"2026-11-03T20:14:52+01:00\"><span class=\"day\">2026-11-03</span> 20:14</time></td><td "
                       "class=\"num\">1:04.18</td><td class=\"name\"><a "
                       "href=\"../player/ayla.html\">Ayla</a></td><td></td></tr>",
                       history),
            std::string::npos);
  EXPECT_NE(first.find("<td>Ayla 1:04.18</td>", history), std::string::npos);
  EXPECT_EQ(first.find("Player 13"), std::string::npos);
  const struct {
    const char* page;
    const char* shown;
    std::vector<const char*> absent;
  } levels[] = {{"level/05.html",
                 "<td class=\"name\"><a href=\"../player/borek.html\">Borek</a></td>",
                 {"none", "DNF"}},
                {"level/90.html", "No record yet", {"none", "DNF", "<svg"}}};
  for (const auto& level : levels) {
    const std::string& bytes = FileAt(site, level.page)->bytes;
    const std::string shown = bytes.substr(bytes.find("<h2>Record history</h2>"));
    EXPECT_NE(shown.find(level.shown), std::string::npos) << level.page;
    for (const char* absent : level.absent) EXPECT_EQ(shown.find(absent), std::string::npos) << level.page;
  }
}

// An empty place (a default name, no time) has no page and is not listed;
// a default name with a time is a player; the list is in the names' order.
TEST(BuildSite, EmptyPlacesGetNoPageAndTheListIsByName) {
  Book book = MakeDefaultBook();
  const char* names[] = {"borek", "Ayla", "Cosmin"};
  for (int i = 0; i < 3; ++i) SetName(book.PlayerNames[20 + i], names[i]);
  book.TimeTable[40][3] = 5000;  // "Player 41"
  const std::vector<SiteFile> site = BuildSite(book, {});
  std::set<std::string> players;
  for (const SiteFile& file : site)
    if (file.path.starts_with("player/")) players.insert(file.path);
  EXPECT_EQ(players, (std::set<std::string>{"player/ayla.html", "player/borek.html", "player/cosmin.html",
                                            "player/player41.html"}));
  const std::string& index = site[0].bytes;
  const std::string list = index.substr(index.find("<ul class=\"players\">"));
  std::vector<std::size_t> at;
  for (const char* name : {">Ayla<", ">borek<", ">Cosmin<", ">Player 41<"}) at.push_back(list.find(name));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.back() != std::string::npos) << list;
  EXPECT_EQ(list.find("Player 1<"), std::string::npos);
}

// A player's chart starts at the first time, not at a total of every level
// missing: Ayla's at her first save, and Borek, whose one time was emptied,
// still has his week charted.
TEST(BuildSite, APlayersChartStartsAtTheFirstTime) {
  const auto sample = ShippedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  for (const char* page : {"player/ayla.html", "player/borek.html"}) {
    const std::string& bytes = FileAt(site, page)->bytes;
    const std::size_t chart = bytes.find("<svg");
    ASSERT_NE(chart, std::string::npos) << page;
    const std::string svg = bytes.substr(chart, bytes.find("</svg>") - chart);
    EXPECT_EQ(svg.find("15:00:00.00"), std::string::npos) << page;
    EXPECT_NE(svg.find(page[7] == 'a' ? "2026-11-03" : "2026-11-10"), std::string::npos) << page;
  }
}

// A former name's address leads to its player's page, and a player who
// takes the name later takes another address.
TEST(BuildSite, AFormerNamesAddressLeadsOnForGood) {
  auto sample = ShippedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  const SiteFile* dag = FileAt(site, "player/dag.html");
  ASSERT_TRUE(dag);
  EXPECT_NE(dag->bytes.find("<meta http-equiv=\"refresh\" content=\"0; url=dagny.html\">"),
            std::string::npos);
  EXPECT_NE(dag->bytes.find("<a href=\"dagny.html\">Dagny</a>"), std::string::npos);
  EXPECT_FALSE(FileAt(site, "player/player13.html"));  // no page before its rename

  for (PlayerName& name : sample.book.PlayerNames)
    if (NameText(name) == "Cosmin") SetName(name, "Dag");
  const std::vector<SiteFile> again = BuildSite(sample.book, sample.history);
  const SiteFile* kept = FileAt(again, "player/dag.html");
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->bytes.find("url=dagny.html"), std::string::npos);
  const SiteFile* taken = FileAt(again, "player/dag-2.html");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->bytes.find("refresh"), std::string::npos);
  EXPECT_NE(taken->bytes.find("<h1>Dag</h1>"), std::string::npos);
}

}  // namespace
}  // namespace varnatek

namespace varnatek {
namespace {

// Every page has its icon (in the page: a browser asks for no file) and a
// description; with a refresh asked, every page but a former name's reloads
// itself that often, and none does by default.
TEST(BuildSite, IconDescriptionAndRefreshInEveryPage) {
  const auto sample = ShippedSample();
  for (const int refresh : {0, 30}) {
    const std::vector<SiteFile> site = BuildSite(sample.book, sample.history, "Night", refresh);
    int pages = 0;
    for (const SiteFile& file : site) {
      if (!file.path.ends_with(".html")) continue;
      ++pages;
      const std::string head = file.bytes.substr(0, file.bytes.find("</head>"));
      EXPECT_NE(head.find("<link rel=\"icon\" type=\"image/svg+xml\" href=\"data:image/svg+xml,"),
                std::string::npos)
          << file.path;
      EXPECT_NE(head.find("<meta name=\"description\" content=\""), std::string::npos) << file.path;
      const bool former = file.path == "player/dag.html";
      EXPECT_EQ(head.find("<meta http-equiv=\"refresh\" content=\"30\">") != std::string::npos,
                refresh == 30 && !former)
          << file.path;
      if (refresh == 0 && !former) {
        EXPECT_EQ(head.find("refresh"), std::string::npos) << file.path;
      }
    }
    EXPECT_GT(pages, kLevelCount);
  }
}

}  // namespace
}  // namespace varnatek

namespace varnatek {
namespace {

// A record row holds a reference record: a line beside the level's ranking,
// no page, rank, column or total; the players are ranked from 1. Where the
// history holds a run of its own, it keeps its page, which says what it is.
TEST(BuildSite, RecordRowsAreShownAsRecords) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[0], "World record");
  SetName(book.PlayerNames[12], "Ayla");
  SetName(book.PlayerNames[13], "Borek");
  book.TimeTable[0][0] = 7000;   // 1:10.00
  book.TimeTable[12][0] = 7100;
  book.TimeTable[13][0] = 7300;
  book.TimeTable[12][1] = 5000;
  const std::vector<SiteFile> site = BuildSite(book, {});
  const std::string& level = FileAt(site, "level/01.html")->bytes;
  EXPECT_NE(level.find("<p class=\"record-rows\">Record row: <span class=\"record-name\">World record</span> "
                       "1:10.00.</p>"),
            std::string::npos);
  const std::string ranking = level.substr(level.find("<table class=\"ranking\">"));
  EXPECT_NE(ranking.find("<tr class=\"player\" id=\"ayla\"><td class=\"num\">1</td>"), std::string::npos);
  EXPECT_EQ(ranking.find("World record"), std::string::npos);
  EXPECT_FALSE(FileAt(site, "player/worldrecord.html"));
  EXPECT_EQ(FileAt(site, kSiteComparePage)->bytes.find("World record"), std::string::npos);
  const std::string& index = site[0].bytes;
  const std::string totals = index.substr(index.find("id=\"totals\""), index.find("id=\"levels\"") - index.find("id=\"totals\""));
  EXPECT_EQ(totals.find("World record"), std::string::npos);
  // The index's level list names the level's record, a record row's too.
  EXPECT_NE(index.find("<span class=\"unnamed\">World record</span>"), std::string::npos);
  EXPECT_NE(FileAt(site, "player/ayla.html")->bytes.find("<dt>Average rank</dt>\n<dd>1.0</dd>"),
            std::string::npos);

  // Named and played as a player: its page stays, and says it is a record row.
  const std::vector<HistoryEntry> played = {{100, 0, ChangeCause::kTyped, 0, "World record", "", 0, 7000}};
  const std::vector<SiteFile> kept = BuildSite(book, played);
  const SiteFile* page = FileAt(kept, "player/worldrecord.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->bytes.find("This is record row 1 of the book"), std::string::npos);
  EXPECT_EQ(page->bytes.find("Average rank"), std::string::npos);
  EXPECT_NE(FileAt(kept, "level/01.html")->bytes.find("<a href=\"../player/worldrecord.html\" id=\"worldrecord\">"),
            std::string::npos);
  EXPECT_EQ(FileAt(kept, kSiteComparePage)->bytes.find("World record"), std::string::npos);
}

// What a reader looks for first: a removed record marked with its moment;
// the levels nobody played folded into one line, a player's own levels
// played first; a row without a name explained.
TEST(BuildSite, RemovedRecordsUnplayedLevelsAndRowsWithoutAName) {
  auto sample = ShippedSample();
  const std::vector<SiteFile> site = BuildSite(sample.book, sample.history);
  const std::string& five = FileAt(site, "level/05.html")->bytes;
  EXPECT_NE(five.find("<p class=\"removed\">The record, Borek 1:00.00, was removed on <time datetime=\"2026-11-17"),
            std::string::npos);
  EXPECT_NE(five.find("<tr class=\"removed\">"), std::string::npos);
  const std::string& index = site[0].bytes;
  const std::size_t fold = index.find("<p class=\"unplayed\">");
  ASSERT_NE(fold, std::string::npos);
  EXPECT_NE(index.find("levels without a time: <a href=\"level/", fold), std::string::npos);
  EXPECT_EQ(index.find("<a href=\"level/90.html\">36 OLP</a></td>"), std::string::npos);  // no row of its own
  const std::string& ayla = FileAt(site, "player/ayla.html")->bytes;
  const std::size_t levels = ayla.find("<table class=\"player-levels\">");
  ASSERT_NE(levels, std::string::npos);
  const std::size_t no_time = ayla.find("<p class=\"unplayed\">No time on ");
  ASSERT_NE(no_time, std::string::npos);
  EXPECT_LT(levels, no_time);
  EXPECT_EQ(ayla.find("<td class=\"num\">DNF</td>", levels), std::string::npos);

  for (PlayerName& name : sample.book.PlayerNames)
    if (NameText(name) == "Ayla") SetName(name, "");
  const std::string unnamed = FileAt(BuildSite(sample.book, sample.history), "level/01.html")->bytes;
  EXPECT_NE(unnamed.find("<span class=\"unnamed\">(row 13)</span><span class=\"note\">a player without a name in "
                         "the book</span>"),
            std::string::npos);
}

}  // namespace
}  // namespace varnatek
