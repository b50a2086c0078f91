// The history as the replay holds it: each name once, and each entry in a
// few bytes, so that a long history is read in one pass and kept in a fifth
// of the memory its entries take as HistoryEntry.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "book/history.h"
#include "files/result.h"

namespace varnatek {

// The level of a rename, and of an entry of a level the book has not.
inline constexpr std::int8_t kRenameLevel = -1;
inline constexpr std::int8_t kOtherLevel = -2;

struct CompactEntry {
  // The moment's seconds in two halves, so that an entry takes 28 bytes.
  std::uint32_t when_low = 0;
  std::int32_t when_high = 0;
  std::int32_t utc_offset = 0;
  std::int16_t millisecond = kWholeSecond;
  ChangeCause cause = ChangeCause::kTyped;
  std::int8_t level = kRenameLevel;  // 0 to 89, kRenameLevel or kOtherLevel
  std::uint32_t name = 0;            // the names' number of the name (a rename's new one)
  std::uint32_t old_time = 0;        // a rename's: the number of the name before
  std::uint32_t new_time = 0;

  std::int64_t When() const { return static_cast<std::int64_t>(when_high) * (std::int64_t{1} << 32) + when_low; }
  void SetWhen(std::int64_t when) {
    when_low = static_cast<std::uint32_t>(when);
    when_high = static_cast<std::int32_t>((when - when_low) / (std::int64_t{1} << 32));
  }
  std::uint32_t OldName() const { return old_time; }
};

// The entries in blocks of a fixed size: a long history grows by a block at
// a time, never moved, so that the peak is what the entries take and no
// more, however long the file (most of it may be no entries at all).
class EntryList {
 public:
  void push_back(const CompactEntry& entry) {
    if (size_ % kBlock == 0) blocks_.push_back(std::make_unique<CompactEntry[]>(kBlock));
    blocks_.back()[size_ % kBlock] = entry;
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const CompactEntry& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  const CompactEntry& front() const { return (*this)[0]; }
  const CompactEntry& back() const { return (*this)[size_ - 1]; }

 private:
  static constexpr std::size_t kBlock = 1 << 14;
  std::vector<std::unique_ptr<CompactEntry[]>> blocks_;
  std::size_t size_ = 0;
};

// The names (CP437) by number, each once.
class NameTable {
 public:
  std::uint32_t Number(std::string_view name);
  const std::string& Name(std::uint32_t number) const { return names_[number]; }
  std::size_t size() const { return names_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::deque<std::string> names_;  // a deque: the views the index keys by stay where they are
  std::unordered_map<std::string_view, std::uint32_t, Hash, std::equal_to<>> numbers_;
};

struct CompactHistory {
  NameTable names;
  EntryList entries;
  // Adds an entry line as ReadHistoryLine reads it.
  void Add(const HistoryLine& line);
  void Add(const HistoryEntry& entry);
};

inline ScriptMoment MomentOf(const CompactEntry& entry) {
  return {entry.When(), entry.utc_offset, entry.millisecond};
}

CompactHistory Compact(std::span<const HistoryEntry> entries);

// The entries of dir/varnatek.log, read once, from the byte offset from on
// (the end of a line an earlier read ended with); none where there is none.
// read_to, where given, is set to the end of the last whole line read. Why
// not, where the file is there but cannot be read or is not a history.
Result<CompactHistory> ReadCompactHistory(const std::filesystem::path& dir, std::uint64_t from = 0,
                                          std::uint64_t* read_to = nullptr);

}  // namespace varnatek
