// Replays every fuzz seed and every input a fuzzer ever found a fault with
// through the same harness the fuzz target runs, in the ordinary and in the
// sanitizer build, so that a fault once fixed stays fixed without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/harness/key_stream_harness.h"
#include "../../fuzz/harness/player_file_harness.h"
#include "../../fuzz/harness/statistics_harness.h"
#include "../../fuzz/harness/store_file_harness.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

const std::filesystem::path kFuzzDirectory = std::filesystem::path(VARNATEK_SOURCE_DIR) / "fuzz";

// The inputs kept for one target: its seeds and its regression cases.
std::vector<std::filesystem::path> KeptInputs(const std::string& target) {
  std::vector<std::filesystem::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(kFuzzDirectory / kind / target, ignored))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
        inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

template <typename Harness>
void ReplayAll(const std::string& target) {
  Harness harness;
  const auto inputs = KeptInputs(target);
  ASSERT_FALSE(inputs.empty()) << "no kept inputs for " << target;
  for (const auto& input : inputs) {
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(input);
    EXPECT_EQ(harness.Run(bytes), "") << input.filename();
  }
}

TEST(FuzzReplay, StoreFileInputs) { ReplayAll<fuzz::StoreFileHarness>("store_file"); }
TEST(FuzzReplay, PlayerFileInputs) { ReplayAll<fuzz::PlayerFileHarness>("player_file"); }
TEST(FuzzReplay, StatisticsInputs) { ReplayAll<fuzz::StatisticsHarness>("statistics"); }
TEST(FuzzReplay, KeyStreamInputs) { ReplayAll<fuzz::KeyStreamHarness>("key_stream"); }

}  // namespace
}  // namespace varnatek
