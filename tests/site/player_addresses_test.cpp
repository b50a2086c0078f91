// The players' page addresses, given from the book and its history alone:
// an address stays its player's, a new player takes none in use, and a
// rename leaves the old address leading on.
#include "site/player_addresses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "site/record_history.h"

namespace varnatek {
namespace {

struct Named {
  int row;
  const char* name;
  int level;
  std::uint32_t time;
};

// The default book ("Player N" in every row), with the rows given named and
// timed.
Book BookWith(std::initializer_list<Named> rows) {
  Book book = MakeDefaultBook();
  for (const Named& r : rows) {
    SetName(book.PlayerNames[r.row], r.name);
    if (r.time != 0) book.TimeTable[r.row][r.level] = r.time;
  }
  return book;
}

HistoryEntry Timed(std::int64_t when, int level, std::string name, std::uint32_t new_time) {
  return {when, 0, ChangeCause::kImport, level, std::move(name), "", 0, new_time};
}

HistoryEntry Renamed(std::int64_t when, std::string old_name, std::string name) {
  return {when, 0, ChangeCause::kRenamed, std::nullopt, std::move(name), std::move(old_name), 0, 0};
}

// Every row's address, by row, for the rows that have one.
std::map<int, std::string> AddressesOf(const PlayerAddresses& addresses) {
  std::map<int, std::string> rows;
  for (int row = 0; row < kPlayerCount; ++row)
    if (!addresses.rows[row].empty()) rows[row] = addresses.rows[row];
  return rows;
}

TEST(NameAddress, LettersAndDigitsThenNumbered) {
  const struct {
    const char* name;
    int n;
    const char* address;
  } cases[] = {
      {"Ayla", 1, "ayla"},   {"AYLA!", 2, "ayla-2"},      {"Ayla-2", 1, "ayla2"},     {"a/b", 1, "ab"},
      {"!!", 1, "player-1"}, {"\x81\x82", 3, "player-3"}, {"Player 7", 1, "player7"}, {"", 1, ""}};
  for (const auto& c : cases) EXPECT_EQ(NameAddress(c.name, c.n), c.address) << c.name << " " << c.n;
}

// Each case's book and history before and after a change: the addresses of
// the rows, and the former addresses that lead on.
TEST(ReplayHistory, AddressesStayWithTheirPlayers) {
  const struct {
    const char* what;
    Book book;
    std::vector<HistoryEntry> history;
    std::map<int, std::string> rows;
    std::vector<FormerAddress> former;
  } cases[] = {
      {"Ayla and ayla",
       BookWith({{10, "Ayla", 3, 500}, {11, "ayla", 3, 600}}),
       {Timed(1, 3, "Ayla", 500), Timed(1, 3, "ayla", 600)},
       {{10, "ayla"}, {11, "ayla-2"}},
       {}},
      {"AYLA added beside them",
       BookWith({{10, "Ayla", 3, 500}, {11, "ayla", 3, 600}, {12, "AYLA", 3, 700}}),
       {Timed(1, 3, "Ayla", 500), Timed(1, 3, "ayla", 600), Renamed(2, "Player 13", "AYLA"),
        Timed(2, 3, "AYLA", 700)},
       {{10, "ayla"}, {11, "ayla-2"}, {12, "ayla-3"}},
       {}},
      {"ayla, who came first, added beside Ayla of before the history",
       BookWith({{10, "Ayla", 3, 500}, {11, "ayla", 3, 600}}),
       {Timed(1, 3, "ayla", 600)},
       {{10, "ayla-2"}, {11, "ayla"}},
       {}},
      {"names without letters, by row",
       BookWith({{10, "??", 3, 500}, {11, "**", 3, 600}}),
       {},
       {{10, "player-1"}, {11, "player-2"}},
       {}},
      {"!! added shifts no player-N",
       BookWith({{9, "!!", 3, 400}, {10, "??", 3, 500}, {11, "**", 3, 600}}),
       {Renamed(1, "Player 10", "!!"), Timed(1, 3, "!!", 400)},
       {{9, "player-3"}, {10, "player-1"}, {11, "player-2"}},
       {}},
      {"renamed out of a numbered address",
       BookWith({{10, "Ayla", 3, 500}, {11, "Zed", 3, 600}}),
       {Timed(1, 3, "Ayla", 500), Timed(1, 3, "ayla", 600), Renamed(2, "ayla", "Zed")},
       {{10, "ayla"}, {11, "zed"}},
       {{"ayla-2", "ayla", 11}}},
      {"renamed into a numbered address",
       BookWith({{10, "Ayla", 3, 500}, {11, "ayla", 3, 600}}),
       {Timed(1, 3, "Ayla", 500), Timed(1, 3, "Bo", 600), Renamed(2, "Bo", "ayla")},
       {{10, "ayla"}, {11, "ayla-2"}},
       {{"bo", "Bo", 11}}},
      {"the second of two Bobs renamed",
       BookWith({{10, "Bob", 3, 500}, {11, "Rob", 4, 600}}),
       {Timed(1, 3, "Bob", 500), Timed(1, 4, "Bob", 600), Renamed(2, "Bob", "Rob")},
       {{10, "bob"}, {11, "rob"}},
       {{"bob-2", "Bob", 11}}},
      {"the first of two Bobs renamed",
       BookWith({{10, "Rob", 3, 500}, {11, "Bob", 4, 600}}),
       {Timed(1, 3, "Bob", 500), Timed(1, 4, "Bob", 600), Renamed(2, "Bob", "Rob")},
       {{10, "rob"}, {11, "bob-2"}},
       {{"bob", "Bob", 10}}},
      {"renamed back",
       BookWith({{10, "Bob", 3, 500}}),
       {Timed(1, 3, "Bob", 500), Renamed(2, "Bob", "Rob"), Renamed(3, "Rob", "Bob")},
       {{10, "bob"}},
       {{"rob", "Rob", 10}}},
      {"a new player never takes a former address",
       BookWith({{10, "Rob", 3, 500}, {11, "Bob", 4, 600}}),
       {Timed(1, 3, "Bob", 500), Renamed(2, "Bob", "Rob"), Renamed(3, "Player 12", "Bob"),
        Timed(3, 4, "Bob", 600)},
       {{10, "rob"}, {11, "bob-2"}},
       {{"bob", "Bob", 10}}},
      {"a default name with times, renamed",
       BookWith({{12, "Ayla", 3, 700}}),
       {Timed(1, 3, "Player 13", 700), Renamed(2, "Player 13", "Ayla")},
       {{12, "ayla"}},
       {{"player13", "Player 13", 12}}},
      {"a default name without times, renamed",
       BookWith({{12, "Ayla", 3, 700}}),
       {Renamed(1, "Player 13", "Ayla"), Timed(1, 3, "Ayla", 700)},
       {{12, "ayla"}},
       {}},
      // Two keepers rename Cosmin, one of them typing a time under the new
      // name in the same save; the merged history holds both renames, and
      // the keeper who met the conflict settles it.
      {"renamed on two copies, settled on the name of the first",
       BookWith({{12, "Cosmo", 3, 500}, {12, "Cosmo", 4, 900}}),
       {Renamed(1, "Player 13", "Cosmin"), Timed(1, 3, "Cosmin", 500), Renamed(2, "Cosmin", "Cosmo"),
        Timed(2, 4, "Cosmo", 900), Renamed(3, "Cosmin", "Cosmi"), Renamed(4, "Cosmi", "Cosmo")},
       {{12, "cosmo"}},
       {{"cosmi", "Cosmi", 12}, {"cosmin", "Cosmin", 12}}},
      {"renamed on two copies, the other keeper's rename older",
       BookWith({{12, "Cosmo", 3, 500}, {12, "Cosmo", 4, 900}}),
       {Renamed(1, "Player 13", "Cosmin"), Timed(1, 3, "Cosmin", 500), Renamed(2, "Cosmin", "Cosmi"),
        Renamed(3, "Cosmin", "Cosmo"), Timed(3, 4, "Cosmo", 900), Renamed(4, "Cosmi", "Cosmo")},
       {{12, "cosmo"}},
       {{"cosmi", "Cosmi", 12}, {"cosmin", "Cosmin", 12}}},
      {"renamed on two copies, the other keeper's two renames older",
       BookWith({{12, "Cosmo", 3, 500}, {12, "Cosmo", 4, 900}}),
       {Renamed(1, "Player 13", "Cosmin"), Timed(1, 3, "Cosmin", 500), Renamed(2, "Cosmin", "Cosmi"),
        Renamed(3, "Cosmi", "Cosma"), Renamed(4, "Cosmin", "Cosmo"), Timed(4, 4, "Cosmo", 900),
        Renamed(5, "Cosma", "Cosmo")},
       {{12, "cosmo"}},
       {{"cosma", "Cosma", 12}, {"cosmi", "Cosmi", 12}, {"cosmin", "Cosmin", 12}}},
      {"renamed on two copies, the conflict left standing",
       BookWith({{12, "Cosmi", 3, 500}, {12, "Cosmi", 4, 900}}),
       {Renamed(1, "Player 13", "Cosmin"), Timed(1, 3, "Cosmin", 500), Renamed(2, "Cosmin", "Cosmo"),
        Timed(2, 4, "Cosmo", 900), Renamed(3, "Cosmin", "Cosmi")},
       {{12, "cosmi"}},
       {{"cosmin", "Cosmin", 12}, {"cosmo", "Cosmo", 12}}},
      {"a lone player1, beside the unused Player 1",
       BookWith({{10, "player1", 3, 500}}),
       {},
       {{10, "player1"}},
       {}},
  };
  for (const auto& c : cases) {
    const RecordHistory history = ReplayHistory(c.book, c.history);
    EXPECT_EQ(AddressesOf(history.addresses), c.rows) << c.what;
    EXPECT_EQ(history.addresses.former, c.former) << c.what;
  }
}

// The rows ordered anew by an import, the history naming the players: every
// address follows its player to the new row.
TEST(ReplayHistory, AddressesFollowThePlayersToNewRows) {
  const Book before = BookWith({{10, "Ayla", 3, 500}, {11, "ayla", 3, 600}, {12, "AYLA", 3, 700}});
  const std::vector<HistoryEntry> history = {Timed(1, 3, "AYLA", 700), Timed(1, 3, "ayla", 600),
                                             Timed(1, 3, "Ayla", 500)};
  Book after = before;
  std::swap(after.PlayerNames[10], after.PlayerNames[12]);
  std::swap(after.TimeTable[10], after.TimeTable[12]);
  const PlayerAddresses first = ReplayHistory(before, history).addresses;
  const PlayerAddresses second = ReplayHistory(after, history).addresses;
  EXPECT_EQ(first.rows[12], "ayla");  // first in the history
  EXPECT_EQ(second.rows[10], first.rows[12]);
  EXPECT_EQ(second.rows[12], first.rows[10]);
  EXPECT_EQ(second.rows[11], first.rows[11]);
}

}  // namespace
}  // namespace varnatek
