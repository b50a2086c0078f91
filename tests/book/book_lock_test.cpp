#include "book/book_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;
using testing::WriteText;

// flock locks belong to an open of the directory, so a second take in the
// same process is refused as another program's would be, and names us.
TEST(BookLock, ASecondTakeIsRefusedWithTheHoldersProcessIdUntilTheFirstGoes) {
  TempDir dir;
  BookLock::Refusal refusal;
  {
    const BookLock first = BookLock::Take(dir.path(), refusal);
    ASSERT_TRUE(first.held()) << refusal.why_not;
    const BookLock second = BookLock::Take(dir.path(), refusal);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(refusal.why_not, "");
    EXPECT_EQ(refusal.holder, ::getpid());
  }
  refusal = {};
  EXPECT_TRUE(BookLock::Take(dir.path(), refusal).held());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the lock left a file";
}

TEST(BookLock, TheHolderRemovesOnlyTheTemporaryFilesOfTheReplace) {
  TempDir dir;
  std::filesystem::create_directory(dir / "save");
  const char* leftovers[] = {".varnatek.dat.a1B2c3", ".varnatek.jnl.zzzzzz", ".varnatek.bak.000000",
                             ". 3lvl.txt.Qq9Qq9", "save/.abc.tim.x1x1x1", "save/.abc.pel.y2y2y2"};
  const char* kept[] = {".notes",      "varnatek.dat",        ".varnatek.dat.short", ".varnatek.dat.toolong1",
                        "keep.txt",    "save/.abc.tim",       "save/abc.tim",        ".other.txt.a1b2c3"};
  for (const char* name : leftovers) WriteText(dir / name, "x");
  for (const char* name : kept) WriteText(dir / name, "x");
  BookLock::Refusal refusal;
  const BookLock lock = BookLock::Take(dir.path(), refusal);
  ASSERT_TRUE(lock.held());
  lock.RemoveLeftoverTemporaryFiles(dir.path());
  for (const char* name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

}  // namespace
}  // namespace varnatek
