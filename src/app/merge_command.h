// varnatek merge: two copies of a store file or of a history put together,
// in the form git calls a merge driver with (%O %A %B), and the store file's
// text form for git's diff (--textconv).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace varnatek {

// varnatek merge [--output FILE] [BASE] OURS THEIRS
// varnatek merge --textconv FILE
struct MergeCommand {
  std::optional<std::string> base;
  std::string ours;
  std::string theirs;
  std::optional<std::string> output;    // default: over OURS
  std::optional<std::string> textconv;  // the file to show as text
};

Parsed<MergeCommand> ParseMerge(const std::vector<std::string>& arguments);

// 0 merged (written over OURS, or into --output), 1 a conflict it cannot
// decide (one line each on the error stream, OURS untouched), 2 not done (a
// file that cannot be read, is not a store file or a history, or two of
// different kinds; a result that cannot be written).
// It takes files rather than a book: the dispatch opens none for it.
int RunMerge(const MergeCommand& command, const Streams& streams);

}  // namespace varnatek
