// varnatek publish's runner: the saved book published, never the journal,
// and its refusals and failed writes, each one line.
#include "app/publish_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/messages.h"
#include "book/journal.h"
#include "book/store_file.h"
#include "site/replay_carry.h"
#include "site/site_folder.h"
#include "site/site_state.h"
#include "support/book_shortcuts.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadText;
using testing::TempDir;
namespace fs = std::filesystem;

using testing::Publish;
using testing::PublishRun;

// The store file as last saved, never the journal of a program open on the
// book; the book directory is left as it was.
TEST(RunPublishCommand, PublishesTheSavedBookAndWritesNothingBeside) {
  TempDir dir;
  fs::create_directory(dir / "book");
  Book saved = MakeDefaultBook();
  SetName(saved.PlayerNames[12], "Saved");
  ASSERT_FALSE(WriteStoreFile(saved, dir / "book").book_error);
  Book unsaved = saved;
  SetName(unsaved.PlayerNames[12], "Unsaved");
  ASSERT_TRUE(WriteJournal(unsaved, dir / "book"));
  const auto before = std::distance(fs::directory_iterator(dir / "book"), {});

  const PublishRun run = Publish(dir / "out", dir / "book", "Our <club>");
  EXPECT_EQ(run.status, kDoneStatus);
  // The site's files: what publish leaves beside them for the next one aside.
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir / "out"))
    files += entry.is_regular_file() && entry.path().filename() != kSiteStateName &&
             entry.path().filename() != kSiteReplayName;
  EXPECT_EQ(run.err, "varnatek: published " + std::to_string(files) + " files in " + (dir / "out").string() +
                         " (" + std::to_string(files) + " changed)\n");
  const PublishRun again = Publish(dir / "out", dir / "book", "Our <club>");
  EXPECT_EQ(again.err, "varnatek: published " + std::to_string(files) + " files in " +
                           (dir / "out").string() + " (0 changed)\n");
  EXPECT_TRUE(fs::exists(dir / "out" / "player" / "saved.html"));
  EXPECT_FALSE(fs::exists(dir / "out" / "player" / "unsaved.html"));
  EXPECT_NE(ReadText(dir / "out" / "index.html").find("<title>Our &lt;club&gt;</title>"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "book"), {}), before);
}

TEST(RunPublishCommand, RefusesAnUnreadableBookAndFailsAWrite) {
  TempDir dir;
  fs::create_directories(dir / "book" / kStoreFileName);
  const PublishRun unreadable = Publish(dir / "out", dir / "book");
  EXPECT_EQ(unreadable.status, kNotDoneStatus);
  EXPECT_EQ(unreadable.err, "varnatek: cannot read " + (dir / "book" / kStoreFileName).string() + ": " +
                                std::strerror(EISDIR) + "\n");
  EXPECT_FALSE(fs::exists(dir / "out"));

  fs::create_directory(dir / "empty");
  ASSERT_FALSE(WriteStoreFile(MakeDefaultBook(), dir / "empty").book_error);
  testing::WriteText(dir / "file", "in the way");
  const PublishRun refused = Publish(dir / "file", dir / "empty");
  EXPECT_EQ(refused.status, kNotDoneStatus);
  EXPECT_EQ(refused.err, "varnatek: cannot publish into " + (dir / "file").string() + ": " +
                             std::strerror(ENOTDIR) + "\n");

  fs::create_directory(dir / "out");
  testing::WriteText(dir / "out" / "level", "in the way");
  const PublishRun failed = Publish(dir / "out", dir / "empty");
  EXPECT_EQ(failed.status, kWriteFailedStatus);
  EXPECT_EQ(failed.err.rfind("varnatek: cannot write " + (dir / "out" / "level").string() + ": ", 0), 0u);
  EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace varnatek
