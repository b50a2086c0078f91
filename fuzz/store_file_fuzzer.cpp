// libFuzzer target: Any bytes as the store file varnatek.dat.
// Every failed check aborts, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "support/fuzz/store_file_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static varnatek::fuzz::StoreFileHarness harness;
  const std::string problems = harness.Run({data, size});
  if (!problems.empty()) {
    std::fputs(problems.c_str(), stderr);
    std::abort();
  }
  return 0;
}
