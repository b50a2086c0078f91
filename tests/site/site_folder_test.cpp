// The site's folder: only its own names, unchanged files left alone, nothing
// written or removed through a link, one publish at a time.
#include "site/site_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <thread>

#include "site/record_history.h"
#include "site/site_book.h"
#include "site_test_books.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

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
    // Directories are left out because their times move whenever an entry in them is made or
    // renamed.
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
  for (const char* path :
       {"index.html", "style.css", "level/01.html", "level/90.html", "player/ayla.html", "player/ayla-2.html",
        "player/player-1.html", "history.html", "compare.html", "feed.atom", "book.json"})
    EXPECT_TRUE(IsSitePath(path)) << path;
  for (const char* path :
       {"", "notes.txt", "level/00.html", "level/91.html", "level/1.html", "player/.html", "player/../x.html",
        "player/a/b.html", "../index.html", "/etc/passwd", "player/-x.html", "player/Ayla.html",
        "level/01.htm", "level/book.json", "player/feed.atom"})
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
  // The index, the stylesheet, the levels, the players, the players side by
  // side, the site's data and the manifest; no page for the record rows.
  EXPECT_EQ(first.written.size(), 2 + kLevelCount + kPlayerCount - kRecordRowCount + 3u);
  Age(out);
  const auto aged = Times(out);
  const SiteWriteReport second = WriteSite(out, BuildSite(book, {}));
  EXPECT_FALSE(second.error);
  EXPECT_TRUE(second.written.empty());
  EXPECT_EQ(Times(out), aged);

  // The slowest time on 10 INT, a hundredth faster: no rank moves.
  const SiteBook ranked = MakeSiteBook(book, ReplayHistory(book, {}).addresses);
  const RankedRow slowest = ranked.levels[9].back();
  ASSERT_GT(slowest.time - 1, ranked.levels[9][ranked.levels[9].size() - 2].time);
  book.TimeTable[slowest.row][9] -= 1;
  const SiteWriteReport third = WriteSite(out, BuildSite(book, {}));
  EXPECT_FALSE(third.error);
  const std::vector<std::string> expected = {"book.json", "compare.html", "index.html", "level/10.html",
                                             "player/" + ranked.slugs[slowest.row] + ".html"};
  EXPECT_EQ(Sorted(third.written), expected);
  auto now = Times(out);
  for (const std::string& path : expected) now[path] = aged.at(path);
  EXPECT_EQ(now, aged);
}

// Fails on each file of the plan it is given in turn, by a full disk or by a
// throw from making the file: wherever the failure comes among the files new
// to the site, the folder is left as it was, and a folder made is removed.
TEST(WriteSite, AFailureAmongTheNewFilesTakesEverythingBack) {
  TempDir dir;
  const fs::path out = dir / "site";
  Book book = testing::FullBook();
  const std::vector<SiteFile> smaller_files = [&] {
    Book smaller = book;
    for (int row = 90; row < kPlayerCount; ++row) SetName(smaller.PlayerNames[row], "");
    return BuildSite(smaller, {});
  }();
  const std::vector<SiteFile> files = BuildSite(book, {});
  const SitePlan good{[&] {
                        std::vector<std::string> paths;
                        for (const SiteFile& file : files) paths.push_back(file.path);
                        return paths;
                      }(),
                      [&](std::size_t i) { return files[i].bytes; }};
  const auto contents = [](const fs::path& folder) {
    std::map<std::string, std::string> all;
    if (!fs::exists(folder)) return all;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      all[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? ReadText(entry.path()) : "/";
    return all;
  };
  for (bool over_a_site : {false, true}) {
    fs::remove_all(out);
    if (over_a_site) {
      ASSERT_FALSE(WriteSite(out, smaller_files).error);
    }
    const auto before = contents(out);
    // The new players' pages: the files the smaller site has not.
    for (const std::string& failing : {std::string("player/full095.html"), std::string("player/full100.html")}) {
      SitePlan throwing = good;
      throwing.make = [&](std::size_t i) {
        if (files[i].path == failing) throw std::bad_alloc();
        return files[i].bytes;
      };
      EXPECT_THROW(WriteSite(out, throwing), std::bad_alloc) << failing;
      EXPECT_EQ(contents(out), before) << failing << (over_a_site ? " over a site" : "");
    }
  }
  // Over the smaller site, a failure among the pages there already leaves
  // the new ones, which they may link to already, and both sites' files in
  // the manifest.
  SitePlan late = good;
  late.make = [&](std::size_t i) {
    if (files[i].path == kSiteIndexPage) throw std::bad_alloc();
    return files[i].bytes;
  };
  EXPECT_THROW(WriteSite(out, late), std::bad_alloc);
  EXPECT_TRUE(fs::exists(out / "player/full100.html"));
  EXPECT_NE(ReadText(out / kSiteIndexPage), files[0].bytes);
  const std::string manifest = ReadText(out / kSiteManifestName);
  EXPECT_NE(manifest.find("player/full100.html\n"), std::string::npos);
  EXPECT_FALSE(WriteSite(out, good).error);
  EXPECT_EQ(ReadText(out / kSiteIndexPage), files[0].bytes);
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

// A folder that is no directory is refused before anything is written, and
// named as the caller named it.
TEST(WriteSite, AFolderThatIsNoDirectoryIsRefused) {
  TempDir dir;
  WriteText(dir / "afile", "a file where the folder goes");
  fs::create_symlink(dir / "afile", dir / "to-a-file");
  fs::create_symlink(dir / "nothing", dir / "to-nothing");
  for (const char* out : {"afile", "to-a-file", "to-nothing", "afile/site"}) {
    const SiteWriteReport report = WriteSite(dir / out, BuildSite(MakeDefaultBook(), {}));
    ASSERT_TRUE(report.refusal) << out;
    EXPECT_FALSE(report.error) << out;
    EXPECT_EQ(report.refusal->file, dir / out);
    EXPECT_TRUE(report.written.empty()) << out;
  }
  EXPECT_EQ(ReadText(dir / "afile"), "a file where the folder goes");
  EXPECT_FALSE(fs::exists(dir / "nothing"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);
}

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Links where the site's own names go: a sub-folder that leads out of the
// folder, the index leading to a setuid file, a level page leading to a file
// that holds the page's very bytes. Each is replaced by a real folder or a
// regular file of the usual rights, and nothing they lead to is written or
// removed, whatever the manifest names.
TEST(WriteSite, NothingIsWrittenOrRemovedThroughALink) {
  TempDir dir;
  const fs::path out = dir / "site";
  // Players 3 and 57 have a time, so they have pages.
  Book book = MakeDefaultBook();
  book.TimeTable[2][0] = 4711;
  book.TimeTable[56][0] = 4711;
  const std::vector<SiteFile> files = BuildSite(book, {});
  const auto page = [&](const std::string& path) {
    return std::find_if(files.begin(), files.end(), [&](const SiteFile& f) { return f.path == path; })->bytes;
  };
  fs::create_directories(out);
  fs::create_directories(dir / "elsewhere");
  WriteText(dir / "elsewhere" / "player57.html", "mine");
  WriteText(dir / "elsewhere" / "player3.html", "mine");
  fs::create_directory_symlink(dir / "elsewhere", out / "player");
  WriteText(dir / "setuid", "mine");
  ASSERT_EQ(::chmod((dir / "setuid").c_str(), 04755), 0);
  fs::create_symlink(dir / "setuid", out / "index.html");
  fs::create_directories(out / "level");
  WriteText(dir / "same", page("level/05.html"));
  fs::create_symlink(dir / "same", out / "level" / "05.html");
  // A manifest that names a page the links lead to; the page is not in the new site.
  WriteText(out / kSiteManifestName,
            "varnatek site: the files the last publish made\nplayer/player57.html\n");
  Book without = book;
  SetName(without.PlayerNames[56], "");

  const SiteWriteReport report = WriteSite(out, BuildSite(without, {}));
  ASSERT_FALSE(report.error) << report.error->file << ": " << report.error->reason;
  ASSERT_FALSE(report.refusal);
  EXPECT_TRUE(S_ISDIR(ModeOf(out / "player")));
  EXPECT_TRUE(fs::exists(out / "player" / "player3.html"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), {}), 2);
  EXPECT_EQ(ReadText(dir / "elsewhere" / "player57.html"), "mine");
  EXPECT_EQ(ReadText(dir / "elsewhere" / "player3.html"), "mine");
  for (const char* path : {"index.html", "level/05.html"}) {
    EXPECT_TRUE(S_ISREG(ModeOf(out / path))) << path;
    EXPECT_EQ(ModeOf(out / path) & 07777, 0666 & ~ProcessUmask()) << path;
  }
  EXPECT_EQ(ReadText(out / "level" / "05.html"), page("level/05.html"));
  EXPECT_EQ(ReadText(dir / "setuid"), "mine");
  EXPECT_EQ(ModeOf(dir / "setuid") & 07777, 04755u);
}

// A publish waits while another holds the folder's lock, and gives up after
// its wait with nothing written; the lock is on the folder itself, so no
// file of it stays among the pages.
TEST(WriteSite, WaitsForTheFoldersLockAndGivesUpWithNothingWritten) {
  TempDir dir;
  const fs::path out = dir / "site";
  fs::create_directories(out);
  FileDescriptor held(::open(out.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  std::atomic<int> waits{0};
  SiteFolderOptions options;
  options.lock_wait = std::chrono::milliseconds(100);
  options.waiting = [&] { ++waits; };
  const SiteWriteReport refused = WriteSite(out, BuildSite(MakeDefaultBook(), {}), options);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(refused.refusal->file, out);
  EXPECT_NE(refused.refusal->reason.find("another publish"), std::string::npos);
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(fs::is_empty(out));

  // Released while the next one waits: that one writes the whole site.
  options.lock_wait = std::chrono::seconds(60);
  std::thread release([&] {
    while (waits < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    held.Close();
  });
  const SiteWriteReport done = WriteSite(out, BuildSite(MakeDefaultBook(), {}), options);
  release.join();
  EXPECT_FALSE(done.refusal);
  EXPECT_FALSE(done.error);
  EXPECT_EQ(done.written.size(), done.files);
}

// Publishes at once into one new folder: every one succeeds, and the folder
// holds exactly the files its manifest names and no temporary file.
TEST(WriteSite, PublishesAtOnceEachLeaveACompleteSite) {
  TempDir dir;
  const std::vector<SiteFile> files = BuildSite(testing::FullBook(), {});
  for (int round = 0; round < 5; ++round) {
    const fs::path out = dir / ("site" + std::to_string(round));
    std::vector<SiteWriteReport> reports(4);
    std::vector<std::thread> publishes;
    for (SiteWriteReport& report : reports) publishes.emplace_back([&] { report = WriteSite(out, files); });
    for (std::thread& publish : publishes) publish.join();
    for (const SiteWriteReport& report : reports) {
      EXPECT_FALSE(report.error) << report.error->file << ": " << report.error->reason;
      EXPECT_FALSE(report.refusal);
      EXPECT_EQ(report.files, files.size() + 1);
    }
    std::vector<std::string> present;
    for (const auto& entry : fs::recursive_directory_iterator(out))
      if (!entry.is_directory()) present.push_back(fs::relative(entry.path(), out).string());
    std::vector<std::string> listed;
    const std::string manifest = ReadText(out / kSiteManifestName);
    for (std::size_t at = manifest.find('\n') + 1, end; (end = manifest.find('\n', at)) != std::string::npos;
         at = end + 1)
      listed.push_back(manifest.substr(at, end - at));
    listed.push_back(kSiteManifestName);
    EXPECT_EQ(Sorted(present), Sorted(listed));
    EXPECT_EQ(listed.size(), files.size() + 1);
  }
}

}  // namespace
}  // namespace varnatek
