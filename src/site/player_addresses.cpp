// Giving the players' addresses.
#include "site/player_addresses.h"

#include <algorithm>

namespace varnatek {

std::string NameAddress(std::string_view name, int n) {
  if (name.empty()) return {};
  std::string address;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') address += static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) address += c;
  }
  if (address.empty()) return "player-" + std::to_string(n);
  return n == 1 ? address : address + "-" + std::to_string(n);
}

void AddressGiver::InUse(int player, std::string_view name) {
  if (name.empty() || HasAddress(player)) return;
  for (int n = 1;; ++n) {
    std::string address = NameAddress(name, n);
    const auto it = given_.find(address);
    if (it != given_.end() && it->second.player != player) continue;
    given_[address] = {player, std::string(name)};
    current_[player] = std::move(address);
    return;
  }
}

void AddressGiver::Renamed(int player, std::string_view new_name, bool in_use) {
  current_.erase(player);  // what it had stays given, and leads to it
  if (in_use) InUse(player, new_name);
}

void AddressGiver::Renumber(const std::vector<int>& number) {
  const auto of = [&](int player) {
    return player >= 0 && player < static_cast<int>(number.size()) ? number[player] : player;
  };
  for (auto& [address, given] : given_) given.player = of(given.player);
  std::unordered_map<int, std::string> current;
  for (auto& [player, address] : current_) current.emplace(of(player), std::move(address));
  current_ = std::move(current);
}

PlayerAddresses AddressGiver::Finish(const std::vector<int>& row_of,
                                     const std::array<bool, kPlayerCount>& paged) const {
  PlayerAddresses addresses;
  const auto row_with_page = [&](int player) {
    const int row = player >= 0 && player < static_cast<int>(row_of.size()) ? row_of[player] : -1;
    return row >= 0 && row < kPlayerCount && paged[row] ? row : -1;
  };
  for (const auto& [player, address] : current_)
    if (const int row = row_with_page(player); row >= 0) addresses.rows[row] = address;
  for (const auto& [address, given] : given_) {
    const int row = row_with_page(given.player);
    if (row >= 0 && addresses.rows[row] != address) addresses.former.push_back({address, given.name, row});
  }
  std::sort(addresses.former.begin(), addresses.former.end(),
            [](const FormerAddress& a, const FormerAddress& b) { return a.address < b.address; });
  return addresses;
}

}  // namespace varnatek
