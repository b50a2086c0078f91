// The pty driver as the terminal measurement uses it, on the real program:
// the output of each key handed out once, apart from the next, and a
// program that does not end within the limit stopped.
#include "support/pty_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/temp_dir.h"

namespace varnatek {
namespace {

using namespace std::chrono_literals;
using testing::PtyDriver;
using testing::TempDir;

constexpr char kHelpHint[] = "Press 'H' for help";

TEST(PtyDriver, HandsOutTheOutputOfEachKeyOnce) {
  TempDir dir;
  PtyDriver program({VARNATEK_BINARY}, dir.path(), "xterm-256color", 80, 50);
  ASSERT_TRUE(program.started());
  // The first screen may come in pieces far apart on a busy machine (the
  // terminal set up, the book read, the frame): up to its last line, and
  // then until it is quiet.
  ASSERT_TRUE(program.ReadUntil(kHelpHint, 30s));
  const std::string first = program.ReadUntilQuiet(100ms, 30s);
  EXPECT_NE(first.find(kHelpHint), std::string::npos);

  ASSERT_TRUE(program.Write("\x1b[B"));  // Down: only the cursor's cells change
  const std::string down = program.ReadUntilQuiet(100ms, 30s);
  EXPECT_FALSE(down.empty());
  EXPECT_EQ(down.find(kHelpHint), std::string::npos);
  EXPECT_EQ(first + down, program.output());
  EXPECT_TRUE(program.ReadUntilQuiet(100ms, 300ms).empty()) << "output without a key";

  ASSERT_TRUE(program.Write("\x1b"));
  EXPECT_EQ(program.Finish(30s), 0);
  EXPECT_GT(program.usage().ru_maxrss, 0);
}

TEST(PtyDriver, StopsAProgramThatDoesNotEnd) {
  TempDir dir;
  PtyDriver program({VARNATEK_BINARY}, dir.path(), "xterm-256color", 80, 50);
  ASSERT_TRUE(program.ReadUntil(kHelpHint, 30s));
  EXPECT_EQ(program.Finish(200ms), 128 + 9);
}

}  // namespace
}  // namespace varnatek
