// Two copies of a history put together, each grown since a common one: the
// common lines, then what each side added, merged by moment as `sort -m`
// merges two lists, so that the result is the same bytes whichever side is
// ours and two keepers who merge the same two copies write the same file.
// The files are read as streams, in bounded memory whatever their length.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/history.h"

namespace varnatek {

struct HistoryMerge {
  enum class Outcome {
    kMerged,
    kConflict,  // a side does not hold the common lines: its history was rewritten
    kNotDone,   // a file cannot be read or is not a history
  };
  Outcome outcome = Outcome::kMerged;
  std::string why;  // for kConflict and kNotDone: one line
  // The renames among the lines each side added, oldest first: what the
  // store file's merge follows its players by.
  std::vector<HistoryEntry> ours_renames;
  std::vector<HistoryEntry> theirs_renames;
};

// Merges the history files. Without base, the longest common beginning of
// the two (in whole lines) stands for it. A side must hold the common lines
// in their order, though not always at its beginning (a side may itself be
// a merge); what it holds beside them are its added lines. The result is
// the format's first line, the common lines, then the added lines of both
// sides: at each step the one of the earlier moment, on equal moments the
// smaller in bytes, a line both sides added once. A last line cut short is
// no line, as for the reader. write takes the result in runs of whole lines
// and returns false to stop; what was written is then of no use.
HistoryMerge MergeHistoryFiles(const std::optional<std::filesystem::path>& base,
                               const std::filesystem::path& ours, const std::filesystem::path& theirs,
                               const std::function<bool(std::string_view lines)>& write);

}  // namespace varnatek
