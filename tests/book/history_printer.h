// How a test shows a history entry that is not what it expected: as the line
// the file would hold.
#pragma once

#include <ostream>

#include "book/history.h"

namespace varnatek {

inline void PrintTo(const HistoryEntry& entry, std::ostream* out) {
  std::string line = FormatHistoryLines(std::span(&entry, 1));
  line.pop_back();
  *out << '"' << line << '"';
}

}  // namespace varnatek
