// libFuzzer target: Any bytes as a .tim player file or a .pel text, the first byte choosing which.
// Every failed check aborts, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "support/fuzz/player_file_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static varnatek::fuzz::PlayerFileHarness harness;
  const std::string problems = harness.Run({data, size});
  if (!problems.empty()) {
    std::fputs(problems.c_str(), stderr);
    std::abort();
  }
  return 0;
}
