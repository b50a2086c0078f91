// libFuzzer target: Any bytes as the book's history file, read, written back and appended to.
// Every failed check aborts, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "support/fuzz/history_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static varnatek::fuzz::HistoryHarness harness;
  const std::string problems = harness.Run({data, size});
  if (!problems.empty()) {
    std::fputs(problems.c_str(), stderr);
    std::abort();
  }
  return 0;
}
