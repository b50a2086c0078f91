// The addresses of the players' pages, "player/<address>.html", which are
// also their anchors on the level pages ("level/04.html#ayla"). They come
// from the book and its history alone, so that the same book and history
// give the same site, and an address once given leads to its player for good:
// each name takes its address in the order the names first appear in the
// history, then by row for names the history does not hold; a new player
// never takes an address in use; and a rename leaves the old address leading
// to the player under the new name.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "book/book.h"

namespace varnatek {

// The n-th address a name can take (n from 1): its ASCII letters and digits
// in lower case, and with "-2", "-3" and so on after it; "player-1",
// "player-2" and so on for a name with none of them. An empty name takes
// none (""). A name's letters never hold a '-', so a numbered address is never
// another name's first.
std::string NameAddress(std::string_view name, int n = 1);

// An address a player had under a former name (CP437), and the row of the
// book the player stands in now.
struct FormerAddress {
  std::string address;
  std::string name;
  int row = 0;
  friend bool operator==(const FormerAddress&, const FormerAddress&) = default;
};

// What the site gets: each row's address (empty for a row without a page:
// no name, or not in use), and the former addresses of rows with one, by
// address.
struct PlayerAddresses {
  std::array<std::string, kPlayerCount> rows;
  std::vector<FormerAddress> former;
};

// Gives the addresses as a replay of the history meets the players, oldest
// first. A player is the replay's own number for it.
class AddressGiver {
 public:
  // The player is in use under name: it takes an address where it has none.
  void InUse(int player, std::string_view name);
  // The player takes a new name: the address it had stays its own, leading
  // to it, and it takes one for the new name where it is in use under it (the
  // address it had before under that name, where it had one).
  void Renamed(int player, std::string_view new_name, bool in_use);
  bool HasAddress(int player) const { return current_.count(player) != 0; }
  // The addresses of the book's rows, where row_of gives the row each player
  // stands in now (-1: none) and paged whether the row has a page.
  PlayerAddresses Finish(const std::vector<int>& row_of, const std::array<bool, kPlayerCount>& paged) const;

  struct Given {
    int player = -1;
    std::string name;  // the name it was given under, last
    friend bool operator==(const Given&, const Given&) = default;
  };
  // What was given, for a replay that goes on from here.
  const std::unordered_map<std::string, Given>& given() const { return given_; }
  const std::unordered_map<int, std::string>& current() const { return current_; }
  void Restore(std::unordered_map<std::string, Given> given, std::unordered_map<int, std::string> current) {
    given_ = std::move(given);
    current_ = std::move(current);
  }
  // Every player p takes the number number[p].
  void Renumber(const std::vector<int>& number);

 private:
  std::unordered_map<std::string, Given> given_;  // every address given, and to whom
  std::unordered_map<int, std::string> current_;  // a player's address under its name now
};

}  // namespace varnatek
