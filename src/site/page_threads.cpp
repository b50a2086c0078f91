#include "site/page_threads.h"

#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varnatek {
namespace {

constexpr unsigned kMostPageThreads = 4;

// What the threads of one MakeInOrder share, under its mutex.
struct Work {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t count = 0;
  std::size_t next = 0;    // the first item no thread has begun
  std::size_t handed = 0;  // the items handed to take
  // The items made and not yet handed on, item i in slot i % size: a thread
  // begins item i only while i < handed + size.
  std::vector<std::optional<std::string>> slots;
  bool stopped = false;
  std::exception_ptr failure;

  void Fail(std::exception_ptr thrown) {
    std::lock_guard lock(mutex);
    if (!failure) failure = thrown;
    stopped = true;
    changed.notify_all();
  }
};

void Help(Work& work, const std::function<std::string(std::size_t)>& make) {
  std::unique_lock lock(work.mutex);
  for (;;) {
    work.changed.wait(lock, [&] {
      return work.stopped || work.next >= work.count || work.next < work.handed + work.slots.size();
    });
    if (work.stopped || work.next >= work.count) return;
    const std::size_t i = work.next++;
    lock.unlock();
    try {
      std::string bytes = make(i);
      lock.lock();
      work.slots[i % work.slots.size()] = std::move(bytes);
      work.changed.notify_all();
    } catch (...) {
      work.Fail(std::current_exception());
      return;
    }
  }
}

// The calling thread's part: it hands the items on in order, and makes an
// item itself where no other thread has begun it.
void Hand(Work& work, const std::function<std::string(std::size_t)>& make,
          const std::function<bool(std::size_t, std::string&&)>& take) {
  std::unique_lock lock(work.mutex);
  while (work.handed < work.count && !work.stopped) {
    const std::size_t i = work.handed;
    std::optional<std::string>& slot = work.slots[i % work.slots.size()];
    std::string bytes;
    if (slot) {
      bytes = std::move(*slot);
      slot.reset();
    } else if (work.next == i) {
      ++work.next;
      lock.unlock();
      bytes = make(i);
      lock.lock();
    } else {
      work.changed.wait(lock);
      continue;
    }
    lock.unlock();
    const bool go_on = take(i, std::move(bytes));
    lock.lock();
    ++work.handed;
    if (!go_on) work.stopped = true;
    work.changed.notify_all();
  }
}

}  // namespace

unsigned PageThreadCount() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  unsigned processors = 0;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) processors = static_cast<unsigned>(CPU_COUNT(&cpus));
  if (processors == 0) processors = std::thread::hardware_concurrency();
  return std::clamp(processors, 1u, kMostPageThreads);
}

void KeepOneHeap() {
#if defined(__GLIBC__)
  // The C library gives every thread a heap of its own by default, which
  // takes memory from the system anew beside what the calling thread has
  // freed (the history just replayed) and keeps it after the thread ends: the
  // peak would grow with the threads, and a watch that publishes after every
  // import would keep each publish's heaps. One heap for all is reused.
  static const bool one_heap = ::mallopt(M_ARENA_MAX, 1) == 1;
  (void)one_heap;
#endif
}

void MakeInOrder(std::size_t count, const std::function<std::string(std::size_t)>& make,
                 const std::function<bool(std::size_t, std::string&&)>& take) {
  KeepOneHeap();
  const unsigned threads = PageThreadCount();
  Work work;
  work.count = count;
  work.slots.resize(threads);
  std::vector<std::thread> helpers;
  // Every helper is joined on every way out, a throw included.
  const auto join = [&] {
    {
      std::lock_guard lock(work.mutex);
      work.stopped = true;
    }
    work.changed.notify_all();
    for (std::thread& helper : helpers) helper.join();
  };
  try {
    helpers.reserve(threads - 1);
    // A thread that cannot be had (no memory for its stack) leaves the work
    // to those there are.
    for (unsigned k = 1; k < threads && count > k; ++k) helpers.emplace_back(Help, std::ref(work), std::cref(make));
  } catch (const std::exception&) {
  }
  try {
    Hand(work, make, take);
  } catch (...) {
    work.Fail(std::current_exception());
  }
  join();
#if defined(__GLIBC__)
  // What the pages took goes back to the system once they are written, so
  // that a watch that publishes after every import holds, between two
  // publishes, no more than after its first.
  ::malloc_trim(0);
#endif
  if (work.failure) std::rethrow_exception(work.failure);
}

}  // namespace varnatek
