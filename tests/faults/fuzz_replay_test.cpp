// Replays every input a fuzzer ever found a fault with, and a fixed sample of
// the fuzz seeds, through the same harness the fuzz target runs, in the
// ordinary and in the sanitizer builds, so that a fault once fixed stays fixed
// without clang. (The fuzz targets themselves run every seed first.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fuzz/history_harness.h"
#include "support/fuzz/key_stream_harness.h"
#include "support/fuzz/player_file_harness.h"
#include "support/fuzz/replay_harness.h"
#include "support/fuzz/statistics_harness.h"
#include "support/fuzz/store_file_harness.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

const std::filesystem::path kFuzzDirectory = std::filesystem::path(VARNATEK_SOURCE_DIR) / "fuzz";

// The seeds replayed of each target's corpus, evenly spaced in the order of
// their names, so that every run replays the same ones.
constexpr std::size_t kSampledSeeds = 100;

// The files of one kind (corpus, regressions) kept for a target, by name.
std::vector<std::filesystem::path> Kept(const char* kind, const std::string& target) {
  std::vector<std::filesystem::path> inputs;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(kFuzzDirectory / kind / target, ignored))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

// The inputs replayed for one target: every regression case, and the sample
// of its seeds.
std::vector<std::filesystem::path> KeptInputs(const std::string& target) {
  std::vector<std::filesystem::path> inputs = Kept("regressions", target);
  const std::vector<std::filesystem::path> seeds = Kept("corpus", target);
  const std::size_t step = std::max<std::size_t>(seeds.size() / kSampledSeeds, 1);
  for (std::size_t i = 0, taken = 0; i < seeds.size() && taken < kSampledSeeds; i += step, ++taken)
    inputs.push_back(seeds[i]);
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
TEST(FuzzReplay, HistoryInputs) { ReplayAll<fuzz::HistoryHarness>("history"); }
TEST(FuzzReplay, KeyStreamInputs) { ReplayAll<fuzz::KeyStreamHarness>("key_stream"); }
TEST(FuzzReplay, ReplayInputs) { ReplayAll<fuzz::ReplayHarness>("replay"); }

}  // namespace
}  // namespace varnatek
