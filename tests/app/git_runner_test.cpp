// The one unit that runs git: arguments passed as they are (no shell sees
// them), standard input given, both streams read, the status and the last
// line of standard error turned into the result.
#include "app/git_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;

class GitRunner : public ::testing::Test {
 protected:
  // No user's configuration is read: HOME is the scratch directory while
  // the test runs.
  void SetUp() override {
    if (!RunGit(dir_.path(), {"--version"}).ok()) GTEST_SKIP() << "git is not installed";
    if (const char* home = std::getenv("HOME")) home_ = home;
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (home_) ::setenv("HOME", home_->c_str(), 1);
    ::unsetenv("GIT_CONFIG_NOSYSTEM");
  }
  TempDir dir_;
  std::optional<std::string> home_;
};

TEST_F(GitRunner, PassesArgumentsAsTheyAreAndReadsBothStreams) {
  ASSERT_TRUE(RunGit(dir_.path(), {"init", "-q"}).ok());
  // A value a shell would expand or split stays one argument.
  const std::string value = "$(touch pwned) 'a b'; `x`";
  ASSERT_TRUE(RunGit(dir_.path(), {"config", "--local", "test.value", value}).ok());
  const GitResult got = RunGit(dir_.path(), {"config", "--local", "--get", "test.value"});
  EXPECT_EQ(got.out, value + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  // Standard input, and a blob large enough to fill a pipe both ways.
  const std::string big(1 << 20, 'x');
  const GitResult hashed = RunGit(dir_.path(), {"hash-object", "-w", "--stdin"}, {.input = big});
  ASSERT_TRUE(hashed.ok()) << hashed.Reason();
  const GitResult read = RunGit(dir_.path(), {"cat-file", "blob", hashed.out.substr(0, 40)});
  EXPECT_EQ(read.out, big);
}

TEST_F(GitRunner, TurnsAFailureIntoItsStatusAndLastLine) {
  const GitResult failed = RunGit(dir_.path(), {"rev-parse", "--show-toplevel"}, {.env = {"LC_ALL=C"}});
  EXPECT_EQ(failed.status, 128);
  EXPECT_NE(failed.Reason().find("not a git repository"), std::string::npos) << failed.Reason();
  const GitResult missing = RunGit(dir_ / "nowhere", {"status"});
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.Reason().empty());
}

// git's reason is its first fatal or error line, not the advice after it.
TEST(GitResultReason, IsGitsFirstFatalLineElseItsLast) {
  const struct {
    std::string err;
    std::string reason;
  } cases[] = {
      {"fatal: 'r.git' does not appear to be a git repository\nfatal: Could not read from remote "
       "repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.\n",
       "fatal: 'r.git' does not appear to be a git repository"},
      {"hint: see the advice\r\nerror: failed to push some refs to 'r.git'\r\nhint: Updates were rejected\n",
       "error: failed to push some refs to 'r.git'"},
      {"warning: something\nthe last words\n\n", "the last words"},
      {"", "git failed (status 1)"},
  };
  for (const auto& c : cases) {
    GitResult result;
    result.status = 1;
    result.err = c.err;
    EXPECT_EQ(result.Reason(), c.reason) << c.err;
  }
}

TEST_F(GitRunner, WritesStandardOutputIntoADescriptor) {
  ASSERT_TRUE(RunGit(dir_.path(), {"init", "-q"}).ok());
  const GitResult hashed = RunGit(dir_.path(), {"hash-object", "-w", "--stdin"}, {.input = "entry\n"});
  const int fd = ::open((dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const GitResult read = RunGit(dir_.path(), {"cat-file", "blob", hashed.out.substr(0, 40)}, {.out_fd = fd});
  ::close(fd);
  EXPECT_TRUE(read.ok());
  EXPECT_TRUE(read.out.empty());
  EXPECT_EQ(testing::ReadText(dir_ / "out"), "entry\n");

  // A descriptor that takes nothing (a full disk): the result is not done,
  // and its reason is the failed write's, not git's.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const GitResult refused =
      RunGit(dir_.path(), {"cat-file", "blob", hashed.out.substr(0, 40)}, {.out_fd = full});
  ::close(full);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.out_errno, ENOSPC);
  EXPECT_EQ(refused.Reason(), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace varnatek
