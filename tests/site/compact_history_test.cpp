// The history read once for the publish, in runs parsed on several threads:
// the entries in file order, each name its own, whatever run a line fell in.
#include "site/compact_history.h"

#include <gtest/gtest.h>

#include "support/book_shortcuts.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;

TEST(ReadCompactHistory, IsTheHistoryInFileOrderAcrossItsRuns) {
  TempDir dir;
  // Several megabytes, so that the file is read in several runs: times of a
  // few players, renames among them, and a line no entry between.
  std::vector<HistoryEntry> entries;
  const char* names[] = {"Ayla", "Borek", "Cosmin", "Dagny", "Eero"};
  for (int i = 0; i < 60000; ++i) {
    const std::int64_t when = 1797959051 + i;
    if (i % 997 == 0)
      entries.push_back({when, 3600, ChangeCause::kRenamed, std::nullopt, names[(i + 1) % 5], names[i % 5], 0, 0});
    else
      entries.push_back({when, 3600, ChangeCause::kImport, i % kLevelCount, names[i % 5], "",
                         static_cast<std::uint32_t>(3000 + i % 700), static_cast<std::uint32_t>(2000 + i % 900)});
  }
  std::string text = FormatHistoryLines(entries);
  text.insert(text.find('\n', text.size() / 2) + 1, "not an entry\n");
  ASSERT_TRUE(AppendHistoryLines(dir.path(), text).ok());
  const std::uint64_t size = HistorySize(dir.path());
  ASSERT_GT(size, 3u << 20);

  std::uint64_t read_to = 0;
  Result<CompactHistory> read = ReadCompactHistory(dir.path(), 0, &read_to);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read_to, size);
  const CompactHistory expected = Compact(entries);
  ASSERT_EQ(read->entries.size(), expected.entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CompactEntry& got = read->entries[i];
    const CompactEntry& want = expected.entries[i];
    ASSERT_EQ(got.When(), want.When()) << i;
    ASSERT_EQ(got.level, want.level) << i;
    ASSERT_EQ(read->names.Name(got.name), expected.names.Name(want.name)) << i;
    if (got.level == kRenameLevel) {
      ASSERT_EQ(read->names.Name(got.OldName()), expected.names.Name(want.OldName())) << i;
    } else {
      ASSERT_EQ(got.old_time, want.old_time) << i;
      ASSERT_EQ(got.new_time, want.new_time) << i;
    }
  }

  // From a line's end on: only what follows it.
  const std::uint64_t half = size - FormatHistoryLines({entries.data() + entries.size() - 10, 10}).size();
  Result<CompactHistory> rest = ReadCompactHistory(dir.path(), half, &read_to);
  ASSERT_TRUE(rest.ok());
  ASSERT_EQ(rest->entries.size(), 10u);
  EXPECT_EQ(rest->entries[0].When(), entries[entries.size() - 10].when);
  EXPECT_EQ(read_to, size);
}

}  // namespace
}  // namespace varnatek
