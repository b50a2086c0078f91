// The export's texts: quoting and escaping of any name, the rows listed, and
// the rankings of every player whatever the presets show.
#include "exchange/export.h"

#include <gtest/gtest.h>

#include <string>

#include "support/books.h"
#include "times/slots.h"

namespace varnatek {
namespace {

TEST(ExportPlayers, QuotesAndEscapesNames) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[3], "a,\"b\\");
  SetName(book.PlayerNames[4], "\x01\x7f\xff");
  book.TimeTable[4][0] = 5906;
  const std::string csv = ExportPlayers(book, ExportFormat::kCsv, "V");
  EXPECT_NE(csv.find("\r\n4,\"a,\"\"b\\\","), std::string::npos) << csv.substr(0, 200);
  // Control bytes as their glyphs: U+263A, U+2302, U+00A0.
  EXPECT_NE(csv.find("\r\n5,\u263a\u2302\u00a0,5906,,"), std::string::npos);
  const std::string json = ExportPlayers(book, ExportFormat::kJson, "V");
  EXPECT_NE(json.find("{\"row\":4,\"name\":\"a,\\\"b\\\\\",\"times\":[null,"), std::string::npos);
  EXPECT_NE(json.find("{\"row\":5,\"name\":\"\u263a\u2302\u00a0\",\"times\":[5906,null,"), std::string::npos);
}

TEST(ExportPlayers, ListsRowsWithANameOrATimeWithTheirSums) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[0], "Named");
  book.TimeTable[7][kFirstOlpSlot] = 100;
  // A total slot alone makes no time on a level.
  book.TimeTable[9][kInternalTotalSlot] = 100;
  const std::string csv = ExportPlayers(book, ExportFormat::kCsv, "V");
  const std::string commas(90, ',');
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
            "1,Named" + commas + ",3240000,2160000,5400000\r\n" +  //
                "8," + std::string(55, ',') + "100" + std::string(35, ',') + ",3240000,2100100,5340100\r\n");
}

TEST(RankAllPlayers, RanksEveryPlayerAsTheViewDoes) {
  Book book = testing::UnnamedBook();
  book.ShowPresets[0].fill(0);  // hidden in every preset: still ranked
  book.TimeTable[1][0] = 4000;  // a record row: listed, no rank
  book.TimeTable[20][0] = 5000;
  book.TimeTable[15][0] = 5000;  // equal times by row
  book.TimeTable[30][0] = 4000 + 360000;
  const std::vector<RankedPlayer> ranking = RankAllPlayers(book, 0);
  ASSERT_EQ(ranking.size(), 4u);
  const struct {
    std::optional<int> rank;
    int row;
    std::optional<std::string> difference;
  } want[] = {{std::nullopt, 1, std::nullopt}, {1, 15, "+10.00"}, {2, 20, "+10.00"}, {3, 30, "Too Bad!"}};
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    EXPECT_EQ(ranking[i].rank, want[i].rank) << i;
    EXPECT_EQ(ranking[i].row, want[i].row) << i;
    EXPECT_EQ(ranking[i].difference, want[i].difference) << i;
  }
}

TEST(RankAllPlayers, RanksTotalsAsTheViewComputesThemWithoutChangingTheBook) {
  Book book = testing::UnnamedBook();
  book.TimeTable[12][0] = 100;
  book.TimeTable[13][kInternalTotalSlot] = 5;  // stale: no internal time at all
  const Book before = book;
  const std::vector<RankedPlayer> ranking = RankAllPlayers(book, kInternalTotalSlot);
  ASSERT_EQ(ranking.size(), 1u);
  EXPECT_EQ(ranking[0].row, 12);
  EXPECT_EQ(ranking[0].time, 100u + 53 * kMissingTimePenalty);
  EXPECT_EQ(book, before);
  const std::string csv = ExportTotalRankings(book, ExportFormat::kCsv, "V");
  EXPECT_EQ(csv, "total,rank,name,time,difference\r\ninternal,1,,3180100,\r\n");
  EXPECT_EQ(
      ExportTotalRankings(book, ExportFormat::kJson, "V"),
      "{\"version\":\"V\",\"internal\":[\n{\"rank\":1,\"name\":\"\",\"time\":3180100,\"difference\":null}\n],"
      "\"olp\":[]}\n");
}

}  // namespace
}  // namespace varnatek
