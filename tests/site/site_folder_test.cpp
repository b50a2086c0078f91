#include "site/site_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "site/site_book.h"
#include "site_test_books.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;

// Every file below dir with its time of change, to the nanosecond.
std::map<std::string, std::int64_t> Times(const fs::path& dir) {
  std::map<std::string, std::int64_t> times;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    struct stat info {};
    ::stat(entry.path().c_str(), &info);
    times[fs::relative(entry.path(), dir).string()] =
        info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  }
  return times;
}

// Sets every file's time back a day, so that a file written again shows.
void Age(const fs::path& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(24));
}

std::vector<std::string> Sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(IsSitePath, OnlyTheSitesOwnNames) {
  for (const char* path : {"index.html", "style.css", "level/01.html", "level/90.html", "player/ayla.html",
                           "player/ayla-2.html", "player/player-1.html"})
    EXPECT_TRUE(IsSitePath(path)) << path;
  for (const char* path : {"", "notes.txt", "level/00.html", "level/91.html", "level/1.html", "player/.html",
                           "player/../x.html", "player/a/b.html", "../index.html", "/etc/passwd",
                           "player/-x.html", "player/Ayla.html", "level/01.htm"})
    EXPECT_FALSE(IsSitePath(path)) << path;
}

// The full book twice: the second publish writes nothing; a changed time
// then rewrites the pages that show it and no other.
TEST(WriteSite, UnchangedFilesAreNotWrittenAgain) {
  TempDir dir;
  const fs::path out = dir / "a" / "site";
  Book book = testing::FullBook();
  const SiteWriteReport first = WriteSite(out, BuildSite(book, {}));
  ASSERT_FALSE(first.error);
  EXPECT_EQ(first.written.size(), 2 + kLevelCount + kPlayerCount + 1u);
  Age(out);
  const auto aged = Times(out);
  const SiteWriteReport second = WriteSite(out, BuildSite(book, {}));
  EXPECT_FALSE(second.error);
  EXPECT_TRUE(second.written.empty());
  EXPECT_EQ(Times(out), aged);

  // The slowest time on 10 INT, a hundredth faster: no rank moves.
  const SiteBook ranked = MakeSiteBook(book);
  const RankedRow slowest = ranked.levels[9].back();
  ASSERT_GT(slowest.time - 1, ranked.levels[9][ranked.levels[9].size() - 2].time);
  book.TimeTable[slowest.row][9] -= 1;
  const SiteWriteReport third = WriteSite(out, BuildSite(book, {}));
  EXPECT_FALSE(third.error);
  const std::vector<std::string> expected = {"index.html", "level/10.html",
                                             "player/" + ranked.slugs[slowest.row] + ".html"};
  EXPECT_EQ(Sorted(third.written), expected);
  auto now = Times(out);
  for (const std::string& path : expected) now[path] = aged.at(path);
  EXPECT_EQ(now, aged);
}

// The manifest: a player who is gone loses the page, a killed publish's
// temporary files go, and nothing else in the folder is touched, whatever
// the manifest names.
TEST(WriteSite, RemovesWhatItMadeAndNothingElse) {
  TempDir dir;
  const fs::path out = dir / "site";
  Book book = MakeDefaultBook();
  book.TimeTable[56][0] = 1234;  // in use, so with a page
  ASSERT_FALSE(WriteSite(out, BuildSite(book, {})).error);
  ASSERT_TRUE(fs::exists(out / "player" / "player57.html"));
  WriteText(out / "notes.txt", "mine");
  WriteText(out / "player" / "mine.html", "mine");
  WriteText(out / "player" / ".player3.html.vtk-tmp-Ab12Cd", "left by a killed publish");
  WriteText(out / ".index.html.vtk-tmp-x1Y2z3", "left by a killed publish");
  WriteText(out / ".notes.txt.vtk-tmp-Ab12Cd", "mine");
  WriteText(dir / "outside.html", "mine");
  WriteText(out / kSiteManifestName, ReadText(out / kSiteManifestName) + "../outside.html\nnotes.txt\n");

  SetName(book.PlayerNames[56], "");
  const SiteWriteReport report = WriteSite(out, BuildSite(book, {}));
  EXPECT_FALSE(report.error);
  EXPECT_FALSE(fs::exists(out / "player" / "player57.html"));
  EXPECT_FALSE(fs::exists(out / "player" / ".player3.html.vtk-tmp-Ab12Cd"));
  EXPECT_FALSE(fs::exists(out / ".index.html.vtk-tmp-x1Y2z3"));
  for (const fs::path& kept : {out / "notes.txt", out / "player" / "mine.html",
                               out / ".notes.txt.vtk-tmp-Ab12Cd", dir / "outside.html"})
    EXPECT_EQ(ReadText(kept), "mine") << kept;
  EXPECT_EQ(ReadText(out / kSiteManifestName).find("player57"), std::string::npos);
  EXPECT_EQ(ReadText(out / kSiteManifestName).find("outside"), std::string::npos);
}

TEST(WriteSite, AFolderItCannotMakeIsReported) {
  TempDir dir;
  WriteText(dir / "site", "a file where the folder goes");
  const SiteWriteReport report = WriteSite(dir / "site", BuildSite(MakeDefaultBook(), {}));
  ASSERT_TRUE(report.error);
  EXPECT_EQ(report.error->file, dir / "site" / "level");
  EXPECT_EQ(ReadText(dir / "site"), "a file where the folder goes");
}

}  // namespace
}  // namespace varnatek
