// The few threads that make the site's pages at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace varnatek {

// The threads that make pages at once, the caller's among them: one per
// processor this process may run on, at most four.
unsigned PageThreadCount();

// Before the first of the site's threads starts: every thread takes its
// memory from the one heap, which keeps no more after them than the calling
// thread would.
void KeepOneHeap();

// Makes the items 0 to count - 1 on a few threads at once (make may be called
// for different items at the same time) and hands each to take on the calling
// thread, in order. Only a few items are made and not yet taken at any time,
// so that what they hold does not grow with the number of items or of
// processors. take returns false to stop: no item after it is handed on.
// A throw on any thread (std::bad_alloc among them) stops the making; once
// every thread is joined, it is thrown again on the calling thread. Where no
// thread can be started, the calling thread makes every item itself.
void MakeInOrder(std::size_t count, const std::function<std::string(std::size_t)>& make,
                 const std::function<bool(std::size_t, std::string&&)>& take);

}  // namespace varnatek
