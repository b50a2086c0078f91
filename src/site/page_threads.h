// The few threads that make the site's pages at once.
#pragma once

#include <cstddef>
#include <functional>

namespace varnatek {

// Calls make(i) for every i from first to count - 1, on a few threads at
// once, and first calls on_caller on the calling thread while the others
// start. Each call must touch only its own i's place, so that what is made is
// the same however the calls fall to the threads.
void MakeOnPageThreads(std::size_t first, std::size_t count, const std::function<void(std::size_t)>& make,
                       const std::function<void()>& on_caller);

}  // namespace varnatek
