// The export's texts: quoting and escaping of any name, the rows listed, and
// the rankings of every player whatever the presets show, with differences as
// numbers.
#include "exchange/export.h"

#include <gtest/gtest.h>

#include <string>

#include "support/books.h"
#include "times/slots.h"

namespace varnatek {
namespace {

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(ExportPlayers, QuotesAndEscapesNames) {
  Book book = testing::UnnamedBook();
  SetName(book.PlayerNames[3], "a,\"b\\");
  SetName(book.PlayerNames[4], "\x01\x7f\xff");
  book.TimeTable[4][0] = 5906;
  SetName(book.PlayerNames[5], "Ay,la");  // a comma and no quote: quoted all the same
  const std::string csv = ExportPlayers(book, ExportFormat::kCsv, ExportRows::kInUse, "V");
  EXPECT_NE(csv.find("\r\n4,\"a,\"\"b\\\","), std::string::npos) << csv.substr(0, 200);
  // Control bytes as their glyphs: U+263A, U+2302, U+00A0.
  EXPECT_NE(csv.find("\r\n5,\u263a\u2302\u00a0,5906,,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n6,\"Ay,la\","), std::string::npos);
  const std::string json = ExportPlayers(book, ExportFormat::kJson, ExportRows::kInUse, "V");
  EXPECT_NE(json.find("{\"row\":4,\"name\":\"a,\\\"b\\\\\",\"record\":false,\"times\":[null,"),
            std::string::npos);
  EXPECT_NE(json.find("{\"row\":5,\"name\":\"\u263a\u2302\u00a0\",\"record\":false,\"times\":[5906,null,"),
            std::string::npos);
}

// A row is left out while it holds a name the default book gives and no time
// on a level; the rows listed keep their numbers; every row lists all 100.
TEST(ExportPlayers, ListsTheRowsInUseOrEveryRow) {
  Book book = MakeDefaultBook();
  book.TimeTable[7][kFirstOlpSlot] = 100;
  SetName(book.PlayerNames[0], "Named");
  SetName(book.PlayerNames[4], "Player 7");  // another row's default name: still unused
  SetName(book.PlayerNames[5], "Player 101");
  book.TimeTable[9][kInternalTotalSlot] = 100;  // a total slot alone makes no time on a level
  const std::string csv = ExportPlayers(book, ExportFormat::kCsv, ExportRows::kInUse, "V");
  const std::string commas(90, ',');
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
            "1,Named" + commas + ",3240000,2160000,5400000,1\r\n" +                    //
                "6,Player 101" + commas + ",3240000,2160000,5400000,0\r\n" +           //
                "8,Player 8," + std::string(54, ',') + "100" + std::string(35, ',') +  //
                ",3240000,2100100,5340100,0\r\n");
  const std::string json = ExportPlayers(book, ExportFormat::kJson, ExportRows::kInUse, "V");
  EXPECT_EQ(Count(json, "{\"row\":"), 3u);
  EXPECT_NE(json.find("{\"row\":1,\"name\":\"Named\",\"record\":true,\"times\":["), std::string::npos);

  const std::string all = ExportPlayers(book, ExportFormat::kCsv, ExportRows::kAll, "V");
  EXPECT_EQ(Count(all, "\r\n"), 1u + kPlayerCount);
  EXPECT_EQ(all.substr(0, all.find("\r\n")).substr(all.find(",total")), ",total,record");
  EXPECT_NE(all.find(",5400000,1\r\n2,Player 2,"), std::string::npos) << "row 2 is a record row";
  EXPECT_NE(all.find(",5400000,1\r\n3,Player 3,"), std::string::npos);
  EXPECT_NE(all.find(",5400000,0\r\n4,Player 4,"), std::string::npos) << "row 3 is a player's";
  EXPECT_NE(all.find("\r\n100,Player 100,"), std::string::npos);
  EXPECT_EQ(Count(ExportPlayers(book, ExportFormat::kJson, ExportRows::kAll, "V"), "{\"row\":"),
            std::size_t{kPlayerCount});
}

// The form's version as a number first, the program's version beside it.
TEST(ExportJson, BeginsWithTheFormsVersionAndTheProgram) {
  const Book book = MakeDefaultBook();
  const std::string head = "{\"version\":1,\"program\":\"Varnatek V1.2I\",";
  for (const std::string& json :
       {ExportPlayers(book, ExportFormat::kJson, ExportRows::kInUse, "Varnatek V1.2I"),
        ExportLevelRanking(book, 0, ExportFormat::kJson, ExportRows::kInUse, "Varnatek V1.2I"),
        ExportTotalRankings(book, ExportFormat::kJson, ExportRows::kInUse, "Varnatek V1.2I")})
    EXPECT_EQ(json.substr(0, head.size()), head);
}

// Every player is ranked whatever the presets show; the record row is listed
// with no rank and uses none up; equal times go by row; a difference is the
// hundredths after the leader's time, also where the view writes "Too Bad!".
TEST(ExportLevelRanking, RanksEveryPlayerWithDifferencesInHundredths) {
  Book book = testing::UnnamedBook();
  for (auto& flags : book.ShowPresets) flags.fill(0);  // hidden in every preset: still ranked
  book.TimeTable[1][0] = 4000;
  book.TimeTable[20][0] = 5000;
  SetName(book.PlayerNames[15], "Ay,la");
  book.TimeTable[15][0] = 5000;
  book.TimeTable[30][0] = 4000 + 360000;
  book.TimeTable[40][1] = 100;  // another level's time
  EXPECT_EQ(ExportLevelRanking(book, 0, ExportFormat::kCsv, ExportRows::kInUse, "V"),
            "rank,row,name,time,difference,record\r\n"
            ",2,,4000,,1\r\n"
            "1,16,\"Ay,la\",5000,1000,0\r\n"
            "2,21,,5000,1000,0\r\n"
            "3,31,,364000,360000,0\r\n");
  EXPECT_EQ(ExportLevelRanking(book, 0, ExportFormat::kJson, ExportRows::kInUse, "V"),
            "{\"version\":1,\"program\":\"V\",\"number\":1,\"heading\":\"1 INT\",\"ranking\":[\n"
            "{\"rank\":null,\"row\":2,\"name\":\"\",\"record\":true,\"time\":4000,\"difference\":null},\n"
            "{\"rank\":1,\"row\":16,\"name\":\"Ay,la\",\"record\":false,\"time\":5000,\"difference\":1000},\n"
            "{\"rank\":2,\"row\":21,\"name\":\"\",\"record\":false,\"time\":5000,\"difference\":1000},\n"
            "{\"rank\":3,\"row\":31,\"name\":\"\",\"record\":false,\"time\":364000,\"difference\":360000}\n"
            "]}\n");

  // Every row: the rows without a time there follow in row order, with none.
  const std::string all = ExportLevelRanking(book, 0, ExportFormat::kCsv, ExportRows::kAll, "V");
  EXPECT_EQ(Count(all, "\r\n"), 1u + kPlayerCount);
  EXPECT_NE(all.find("3,31,,364000,360000,0\r\n,1,,,,1\r\n,3,,,,0\r\n"), std::string::npos);
  const std::string all_json = ExportLevelRanking(book, 1, ExportFormat::kJson, ExportRows::kAll, "V");
  EXPECT_NE(
      all_json.find(
          "\n{\"rank\":null,\"row\":1,\"name\":\"\",\"record\":true,\"time\":null,\"difference\":null},\n"),
      std::string::npos);
}

TEST(ExportTotalRankings, RanksTotalsAsTheViewComputesThemWithoutChangingTheBook) {
  Book book = testing::UnnamedBook();
  book.TimeTable[12][0] = 100;
  book.TimeTable[13][kInternalTotalSlot] = 5;  // stale: no internal time at all
  SetName(book.PlayerNames[14], "Ay,la");
  book.TimeTable[14][0] = 200;
  const Book before = book;
  EXPECT_EQ(ExportTotalRankings(book, ExportFormat::kCsv, ExportRows::kInUse, "V"),
            "total,rank,row,name,time,difference,record\r\n"
            "internal,1,13,,3180100,,0\r\n"
            "internal,2,15,\"Ay,la\",3180200,100,0\r\n");
  EXPECT_EQ(
      ExportTotalRankings(book, ExportFormat::kJson, ExportRows::kInUse, "V"),
      "{\"version\":1,\"program\":\"V\",\"internal\":[\n"
      "{\"rank\":1,\"row\":13,\"name\":\"\",\"record\":false,\"time\":3180100,\"difference\":null},\n"
      "{\"rank\":2,\"row\":15,\"name\":\"Ay,la\",\"record\":false,\"time\":3180200,\"difference\":100}\n"
      "],\"olp\":[]}\n");
  EXPECT_EQ(book, before);
  EXPECT_EQ(Count(ExportTotalRankings(book, ExportFormat::kCsv, ExportRows::kAll, "V"), "\r\n"),
            1u + 2 * kPlayerCount);
}

}  // namespace
}  // namespace varnatek
