#include "site/page_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace varnatek {
namespace {

// The threads that make pages at once, the caller's among them.
constexpr unsigned kMostPageThreads = 4;

}  // namespace

void MakeOnPageThreads(std::size_t first, std::size_t count, const std::function<void(std::size_t)>& make,
                       const std::function<void()>& on_caller) {
  std::atomic<std::size_t> next{first};
  const auto make_pages = [&] {
    for (std::size_t i; (i = next++) < count;) make(i);
  };
  const unsigned helpers = std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostPageThreads) - 1;
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < helpers; ++k) threads.emplace_back(make_pages);
  on_caller();
  make_pages();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace varnatek
