// Any bytes as the book's history file: the reader skips what is not a whole
// entry and never fails on it; what it takes, the writer writes back to the
// same entries; an entry appended to a history of ours as it stands (cut
// short or not, or new) reads back as the file's own entries and then that
// entry, never merged with a line before it; and a file that is not a
// history of ours is refused by the reader and left as it is by the append;
// and every line is read as the plain reading reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/history.h"
#include "support/book_shortcuts.h"
#include "support/fuzz/fuzz_support.h"
#include "support/history_reference.h"

namespace varnatek::fuzz {

class HistoryHarness {
 public:
  HistoryHarness() {
    // The flush to the disk is not what is fuzzed, and would make every run slow.
    SetSyncFunctionForTesting([](int) { return 0; });
  }

  std::string Run(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string problems;
    const std::vector<HistoryEntry> entries = ParseHistory(text);
    for (const HistoryEntry& entry : entries) {
      if (entry.level && (*entry.level < 0 || *entry.level >= kLevelCount))
        problems += "an entry of level slot " + std::to_string(*entry.level) + "\n";
      if (!entry.level != (entry.cause == ChangeCause::kRenamed))
        problems += "a rename with a level, or a time without\n";
      if (entry.name.size() > kNameMaxLength || entry.old_name.size() > kNameMaxLength)
        problems += "a name longer than a name field holds\n";
    }
    if (ParseHistory(FormatHistoryLines(entries)) != entries)
      problems += "the entries read do not write back to themselves\n";
    // The reader, lines one after another, against the plain reading.
    HistoryLineParser parser;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
      const std::string_view line = text.substr(start, end - start);
      const std::string difference =
          testing::HistoryLineDifference(parser.Read(line), testing::PlainHistoryLine(line));
      if (!difference.empty())
        problems += "a line read otherwise than the plain reading reads it: " + difference + "\n";
    }

    // The append to the file as it stands.
    testing::WriteBytes(scratch_.path() / kHistoryFileName, bytes);
    HistoryEntry added;
    added.when = 1766700000;
    added.utc_offset = 3600;
    added.cause = ChangeCause::kImport;
    added.level = 3;
    added.name = "Ayla";
    added.old_time = 6133;
    added.new_time = 5906;
    const HistoryEntry appended[] = {added};
    const std::string_view first_line = kHistoryFirstLine;
    const bool ours = text.starts_with(first_line) || first_line.starts_with(text);
    std::string why_not;
    const std::vector<HistoryEntry> read = ReadHistory(scratch_.path(), &why_not);
    if (ours && (!why_not.empty() || read != entries)) problems += "the file read is not its entries\n";
    if (!ours && why_not != kForeignHistoryReason) problems += "a file not of ours was read\n";
    const Result<> appended_to = AppendHistory(scratch_.path(), appended);
    if (!ours) {
      if (appended_to || appended_to.why_not().reason != kForeignHistoryReason)
        problems += "a file not of ours was appended to\n";
      if (testing::ReadText(scratch_.path() / kHistoryFileName) != text)
        problems += "a file not of ours changed\n";
    } else if (!appended_to) {
      problems += "the append failed: " + appended_to.why_not().reason + "\n";
    } else {
      std::vector<HistoryEntry> expected = entries;
      expected.push_back(added);
      if (ReadHistory(scratch_.path()) != expected)
        problems += "the appended entry merged with the file's end\n";
    }
    return problems;
  }

 private:
  testing::TempDir scratch_;
};

}  // namespace varnatek::fuzz
