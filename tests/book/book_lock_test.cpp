// One program per book: a second take is refused while the first holds the
// lock, a linked store file is locked too, and only the holder clears what a
// killed program left.
#include "book/book_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "book/journal.h"
#include "book/store_file.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;
using testing::WriteText;

// flock locks belong to an open of the directory, so a second take in the
// same process is refused as another program's would be, and names us.
TEST(BookLock, ASecondTakeIsRefusedWithTheHoldersProcessIdUntilTheFirstGoes) {
  TempDir dir;
  {
    const Result<BookLock, BookLock::Refusal> first = BookLock::Take(dir.path());
    ASSERT_TRUE(first) << first.why_not().why_not;
    EXPECT_TRUE(first->held());
    const Result<BookLock, BookLock::Refusal> second = BookLock::Take(dir.path());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.why_not().why_not, "");
    EXPECT_EQ(second.why_not().holder, ::getpid());
  }
  EXPECT_TRUE(BookLock::Take(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the lock left a file";
}

// Only names of the program's own temporary form go; names a user might
// give a copy of their own (a word, or six characters, after the file's
// name) stay, and so does everything of a form that is nearly ours.
TEST(BookLock, TheHolderRemovesOnlyTheTemporaryFilesOfTheReplace) {
  TempDir dir;
  std::filesystem::create_directory(dir / "save");
  const std::string leftovers[] = {"." + std::string(kStoreFileName) + ".vtk-tmp-a1B2c3",
                                   TemporaryFileName(kStoreFileName),
                                   TemporaryFileName(kJournalFileName),
                                   TemporaryFileName(kBackupFileName),
                                   TemporaryFileName(" 3lvl.txt"),
                                   "save/" + TemporaryFileName("abc.tim"),
                                   "save/" + TemporaryFileName("my notes.pel")};
  const char* kept[] = {".varnatek.dat.backup",
                        "save/.Ayla.tim.before",
                        ".my notes lvl.txt.orig01",
                        ".varnatek.dat.a1B2c3",
                        ".varnatek.jnl.zzzzzz",
                        "save/.abc.tim.x1x1x1",
                        ".varnatek.dat.vtk-tmp-short",
                        ".varnatek.dat.vtk-tmp-toolong",
                        ".varnatek.dat.vtk-tmp-a-b-c-",
                        "varnatek.dat.vtk-tmp-a1B2c3",
                        ".other.txt.vtk-tmp-a1B2c3",
                        ".vtk-tmp-a1B2c3",
                        "save/.abc.tim",
                        "varnatek.dat",
                        "keep.txt"};
  for (const std::string& name : leftovers) WriteText(dir / name, "x");
  for (const char* name : kept) WriteText(dir / name, "x");
  std::filesystem::create_directory(dir / TemporaryFileName(kStoreFileName));
  const Result<BookLock, BookLock::Refusal> lock = BookLock::Take(dir.path());
  ASSERT_TRUE(lock);
  constexpr std::string_view kLevelLists[] = {"lvl.txt"};
  lock->RemoveLeftoverTemporaryFiles(dir.path(), kLevelLists);
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 14)
      << "a directory was removed";
}

// Two book directories whose store files are links to one file: the second
// is refused while the first is open, and names it; the first removes the
// temporary files of that file beside it, and nothing else there.
TEST(BookLock, ABookDirectoryLinkedToAStoreFileInUseIsRefused) {
  TempDir dir;
  const std::filesystem::path shared = dir / "shared";
  std::filesystem::create_directory(shared);
  WriteText(shared / "real.dat", "a book");
  for (const char* book : {"first", "second"}) {
    std::filesystem::create_directory(dir / book);
    std::filesystem::create_symlink(shared / "real.dat", dir / book / kStoreFileName);
  }
  const std::string leftover = TemporaryFileName("real.dat");
  const std::string others[] = {TemporaryFileName("other.dat"), TemporaryFileName("xreal.dat"),
                                TemporaryFileName(kStoreFileName), ".real.dat.a1B2c3"};
  WriteText(shared / leftover, "x");
  for (const std::string& name : others) WriteText(shared / name, "x");

  const Result<BookLock, BookLock::Refusal> first = BookLock::Take(dir / "first");
  ASSERT_TRUE(first) << first.why_not().why_not;
  {
    const Result<BookLock, BookLock::Refusal> second = BookLock::Take(dir / "second");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.why_not().why_not, "");
    EXPECT_EQ(second.why_not().holder, ::getpid());
    EXPECT_TRUE(std::filesystem::exists(shared / leftover)) << "removed by a program without the lock";
  }
  first->RemoveLeftoverTemporaryFiles(dir / "first");
  EXPECT_FALSE(std::filesystem::exists(shared / leftover));
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(shared / name)) << name;
}

}  // namespace
}  // namespace varnatek
