// libFuzzer target: any bytes as the saves of a book, their history replayed as the site replays it.
// Every failed check aborts, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "support/fuzz/replay_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static varnatek::fuzz::ReplayHarness harness;
  const std::string problems = harness.Run({data, size});
  if (!problems.empty()) {
    std::fputs(problems.c_str(), stderr);
    std::abort();
  }
  return 0;
}
