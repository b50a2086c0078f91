// The replay a publish leaves beside the site for the next one to go on
// from (ReplayCarry, with the history it made), and the part of the history
// file it was made of: its length to the end of a whole line, and a check
// of its first and last bytes. It is outside input: a file that does not
// read back whole, as this program wrote it, with every count and index in
// place, is none, and the next publish replays the whole history.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "files/file_io.h"
#include "files/result.h"
#include "site/record_history.h"
#include "site/site_pages.h"

namespace varnatek {

inline constexpr char kSiteReplayName[] = "varnatek-site-replay.bin";

// The part of the history a replay was made of, in the file it was read
// from: a history replaced (a merge, a checkout) is another file.
struct HistoryPart {
  std::uint64_t device = 0, inode = 0;
  std::uint64_t size = 0;  // to the end of the last whole line read
  std::uint64_t head = 0;  // the check of its first 64 KB
  std::uint64_t tail = 0;  // and of its last
  friend bool operator==(const HistoryPart&, const HistoryPart&) = default;
};

// The checks of dir's history's first size bytes; nullopt where the file is
// shorter or cannot be read.
std::optional<HistoryPart> CheckHistoryPart(const std::filesystem::path& dir, std::uint64_t size);

struct CarriedReplay {
  HistoryPart part;
  ReplayCarry carry;
  RecordHistory history;
};

// Writes the replay to fd, made by program (its version); false, with errno,
// where a write failed.
bool WriteCarriedReplay(int fd, std::string_view program, const HistoryPart& part, const ReplayCarry& carry,
                        const RecordHistory& history);
// Reads it back from fd; nullopt where it is not one program wrote whole.
std::optional<CarriedReplay> ReadCarriedReplay(int fd, std::string_view program);

// The plan of the site of book from the history in dir, read once the
// site's folder is locked: going on from the replay carried (an open file,
// or none) where it is of this history's beginning and the book comes back
// to it, reading only the history after it; else the whole history
// replayed. The plan carries the replay it made, for the next publish. Why
// not where the history cannot be read.
Result<SitePlan> PlanSiteFromHistory(const Book& book, const std::filesystem::path& dir,
                                     const FileDescriptor& carried, std::string_view program,
                                     std::string_view title, int refresh_seconds);

}  // namespace varnatek
