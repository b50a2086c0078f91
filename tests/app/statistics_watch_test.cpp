// The wait for a settled statistics file: a file written in pieces, or
// renamed into place, is seen once it is whole; other files of the directory
// do not count; the stop descriptor ends the wait; the looks once a second
// do what the notifications do.
#include "app/statistics_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace varnatek {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

void Write(const std::filesystem::path& file, const std::string& text,
           std::ios::openmode mode = std::ios::trunc) {
  std::ofstream out(file, std::ios::binary | std::ios::out | mode);
  out << text;
}

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int read_end() const { return fds_[0]; }
  void Signal() const { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

// Short settle times for the tests; the cut line's wait is long, so that a
// loaded machine cannot stretch the pause between two pieces past it.
constexpr SettleTimes kTimes{200ms, 8000ms, 100ms};

class StatisticsWatchTest : public ::testing::TestWithParam<StatisticsWatch::Source> {
 protected:
  TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "stats.txt";
  Pipe stop_;
};

TEST_P(StatisticsWatchTest, AFileRewrittenInPiecesIsSeenWhole) {
  Write(file_, "old\n");
  StatisticsWatch watch(file_, stop_.read_end(), kTimes, GetParam());
  std::atomic<bool> whole{false};
  std::thread game([&] {
    Write(file_, "");                                 // truncated
    Write(file_, "Level 1\n  00:59", std::ios::app);  // the first piece ends inside a line
    std::this_thread::sleep_for(600ms);               // past the still time, well within the cut line's
    whole = true;
    Write(file_, ":06 Ayla\n", std::ios::app);
  });
  ASSERT_TRUE(watch.WaitForSettledChange());
  EXPECT_TRUE(whole) << "the wait ended on a last line cut short";
  game.join();
  EXPECT_EQ(watch.last_look().size, static_cast<off_t>(std::string("Level 1\n  00:59:06 Ayla\n").size()));
  EXPECT_TRUE(watch.last_look().ends_with_line_end);
}

TEST_P(StatisticsWatchTest, AFileRenamedOverTheOldOneIsAChangeAndOtherFilesAreNot) {
  Write(file_, "old\n");
  StatisticsWatch watch(file_, stop_.read_end(), kTimes, GetParam());
  std::atomic<bool> renamed{false};
  std::thread game([&] {
    const std::filesystem::path temporary = dir_.path() / "stats.new";
    Write(temporary, "the new statistics\n");
    Write(dir_.path() / "unrelated.txt", "x\n");
    std::this_thread::sleep_for(400ms);  // a wait that ended on the other files ends here
    renamed = true;
    std::filesystem::rename(temporary, file_);
  });
  ASSERT_TRUE(watch.WaitForSettledChange());
  EXPECT_TRUE(renamed) << "a file of another name ended the wait";
  game.join();
  EXPECT_EQ(watch.last_look().size, static_cast<off_t>(std::string("the new statistics\n").size()));
}

TEST_P(StatisticsWatchTest, OtherFilesWrittenWhileAChangeSettlesDoNotCutTheStillTimeShort) {
  Write(file_, "old\n");
  StatisticsWatch watch(file_, stop_.read_end(), kTimes, GetParam());
  std::atomic<bool> done{false};
  Write(file_, "new\n");
  const auto changed = std::chrono::steady_clock::now();
  std::thread other([&] {
    for (int i = 0; i < 40 && !done; ++i) {
      Write(dir_.path() / "other.tmp", std::to_string(i) + "\n");
      std::this_thread::sleep_for(20ms);
    }
  });
  ASSERT_TRUE(watch.WaitForSettledChange());
  EXPECT_GE(std::chrono::steady_clock::now() - changed, kTimes.still);
  done = true;
  other.join();
}

TEST_P(StatisticsWatchTest, TheStopDescriptorEndsTheWaitAlsoWhileAChangeSettles) {
  Write(file_, "old\n");
  StatisticsWatch idle(file_, stop_.read_end(), kTimes, GetParam());
  std::thread stopper([&] { stop_.Signal(); });
  EXPECT_FALSE(idle.WaitForSettledChange());
  stopper.join();

  // Stopped while the file is cut short: the wait does not go on for the cut
  // line's time.
  Pipe stop;
  StatisticsWatch settling(file_, stop.read_end(), kTimes, GetParam());
  Write(file_, "cut");
  std::thread late([&] {
    std::this_thread::sleep_for(300ms);
    stop.Signal();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(settling.WaitForSettledChange());
  EXPECT_LT(std::chrono::steady_clock::now() - start, kTimes.cut_line);
  late.join();
}

TEST_P(StatisticsWatchTest, AFileThatGoesAndComesBackIsAChangeEachTime) {
  Write(file_, "old\n");
  StatisticsWatch watch(file_, stop_.read_end(), kTimes, GetParam());
  std::filesystem::remove(file_);
  ASSERT_TRUE(watch.WaitForSettledChange());
  EXPECT_FALSE(watch.last_look().exists);
  Write(file_, "back\n");
  ASSERT_TRUE(watch.WaitForSettledChange());
  EXPECT_TRUE(watch.last_look().exists);
}

// A reader that finds the file changed since it settled (it could not read
// then) waits until it is still again, and reads it whole.
TEST_P(StatisticsWatchTest, AFileChangedSinceItSettledIsWaitedOnUntilStillAgain) {
  Write(file_, "old\n");
  StatisticsWatch watch(file_, stop_.read_end(), kTimes, GetParam());
  EXPECT_TRUE(watch.StillAsSettled());
  Write(file_, "Level 1\n  00:59", std::ios::app);
  EXPECT_FALSE(watch.StillAsSettled());
  std::atomic<bool> whole{false};
  std::thread game([&] {
    std::this_thread::sleep_for(600ms);
    whole = true;
    Write(file_, ":06 Ayla\n", std::ios::app);
  });
  ASSERT_TRUE(watch.WaitUntilSettled());
  EXPECT_TRUE(whole) << "the wait ended on a last line cut short";
  game.join();
  EXPECT_TRUE(watch.StillAsSettled());
  EXPECT_EQ(watch.last_look().size,
            static_cast<off_t>(std::string("old\nLevel 1\n  00:59:06 Ayla\n").size()));
}

INSTANTIATE_TEST_SUITE_P(BothSources, StatisticsWatchTest,
                         ::testing::Values(StatisticsWatch::Source::kNotifications,
                                           StatisticsWatch::Source::kPolling),
                         [](const auto& info) {
                           return info.param == StatisticsWatch::Source::kPolling ? "Polling"
                                                                                  : "Notifications";
                         });

TEST(StatisticsWatch, NotificationsAreUsedWhereTheKernelGivesThem) {
  TempDir dir;
  Pipe stop;
  const StatisticsWatch watch(dir.path() / "stats.txt", stop.read_end());
  EXPECT_EQ(watch.source(), StatisticsWatch::Source::kNotifications);
  // A directory that does not exist cannot be watched: the looks take over.
  const StatisticsWatch gone(dir.path() / "no" / "stats.txt", stop.read_end());
  EXPECT_EQ(gone.source(), StatisticsWatch::Source::kPolling);
}

}  // namespace
}  // namespace varnatek
