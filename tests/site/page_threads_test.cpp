// The page threads: every item handed on in order, only a few made ahead,
// and a throw on any thread coming out on the caller's once all are joined.
#include "site/page_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>

namespace varnatek {
namespace {

TEST(MakeInOrder, HandsEveryItemOnInOrderWithFewMadeAhead) {
  constexpr std::size_t kCount = 500;
  std::atomic<std::size_t> begun{0};
  std::atomic<std::size_t> taken{0};
  std::atomic<std::size_t> most_ahead{0};
  std::mutex mutex;
  std::set<std::thread::id> makers;
  std::vector<std::size_t> order;
  MakeInOrder(
      kCount,
      [&](std::size_t i) {
        const std::size_t ahead = ++begun - taken;
        for (std::size_t seen = most_ahead; ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead);) {
        }
        std::lock_guard lock(mutex);
        makers.insert(std::this_thread::get_id());
        return std::to_string(i);
      },
      [&](std::size_t i, std::string&& bytes) {
        EXPECT_EQ(bytes, std::to_string(i));
        order.push_back(i);
        ++taken;
        return true;
      });
  ASSERT_EQ(order.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  // Begun and not yet taken: those made ahead, one being made by each
  // thread, and the one the caller takes.
  EXPECT_LE(most_ahead, 2 * PageThreadCount() + 1);
  EXPECT_LE(makers.size(), PageThreadCount());
}

TEST(MakeInOrder, TakeStopsTheRest) {
  std::vector<std::size_t> order;
  MakeInOrder(
      100, [](std::size_t i) { return std::to_string(i); },
      [&](std::size_t i, std::string&&) {
        order.push_back(i);
        return i < 9;
      });
  EXPECT_EQ(order.size(), 10u);
}

// Whichever item throws, on whichever thread, the throw is the one that comes
// out, after every thread has been joined (a thread left running would end
// the process), and nothing after the throwing item is handed on.
TEST(MakeInOrder, AThrowOnAnyThreadComesOutOnTheCallers) {
  for (std::size_t failing : {0u, 1u, 7u, 99u}) {
    std::size_t handed = 0;
    EXPECT_THROW(MakeInOrder(
                     100,
                     [&](std::size_t i) -> std::string {
                       if (i == failing) throw std::bad_alloc();
                       return std::string(1000, 'x');
                     },
                     [&](std::size_t i, std::string&&) {
                       EXPECT_LT(i, failing);
                       ++handed;
                       return true;
                     }),
                 std::bad_alloc)
        << failing;
    EXPECT_LE(handed, failing);
  }
  EXPECT_THROW(MakeInOrder(
                   10, [](std::size_t i) { return std::to_string(i); },
                   [](std::size_t i, std::string&&) -> bool {
                     if (i == 3) throw std::runtime_error("take");
                     return true;
                   }),
               std::runtime_error);
}

}  // namespace
}  // namespace varnatek
