// Following the game's statistics file while a game night goes on: a wait
// that ends once the file has changed and then stayed still for a while, so
// that a file the game rewrites in pieces, or replaces by a rename, is read
// once, whole. The kernel's notifications on the file's directory tell of a
// change (a file renamed over it is seen too); where they cannot be had, the
// file's size and times are looked at once a second.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "files/file_io.h"

namespace varnatek {

// What can be seen of the file from outside: a change of any of it is a
// change of the file.
struct StatisticsLook {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec modified{};
  std::timespec changed{};
  // Whether its last byte ends a line: a last line cut short is waited on a
  // little longer, as the game may still be writing it.
  bool ends_with_line_end = true;
  friend bool operator==(const StatisticsLook& a, const StatisticsLook& b);
};
StatisticsLook LookAtStatistics(const std::filesystem::path& file);

// How long the file must stay still, and how much longer a last line cut
// short is waited on.
struct SettleTimes {
  std::chrono::milliseconds still{300};
  std::chrono::milliseconds cut_line{2000};
  std::chrono::milliseconds poll_interval{1000};  // where no notification can be had
};

class StatisticsWatch {
 public:
  enum class Source { kNotifications, kPolling };

  // Watches file from now on; stop_fd is a descriptor that becomes readable
  // when the watch is to end (a signal's pipe). Source::kPolling forces the
  // looks once a second, as where notifications cannot be had.
  StatisticsWatch(std::filesystem::path file, int stop_fd, SettleTimes times = {},
                  Source source = Source::kNotifications);

  Source source() const { return source_; }

  // Blocks until the file differs from what the last call returned (or from
  // what it was when the watch began) and has then settled; false when
  // stop_fd became readable first. Takes no processor time while it waits.
  bool WaitForSettledChange();
  // The same, waiting at most most: nullopt where that time went by
  // without a change.
  std::optional<bool> WaitForSettledChange(std::chrono::milliseconds most);

  // Blocks until the file, changed or not, has stayed still for the settle
  // time from now; false when stop_fd became readable first. For a reader
  // that could not read when the last wait ended (the book was held) and
  // finds the file changed since.
  bool WaitUntilSettled();

  // Whether the file is still as the last wait (or the start) left it.
  bool StillAsSettled() const;

  // What the file looked like when the last wait ended (or at the start).
  const StatisticsLook& last_look() const { return last_; }

 private:
  enum class Wake { kEvent, kTimeout, kStop };
  Wake WaitFor(std::chrono::milliseconds timeout);
  bool Settle();

  std::filesystem::path file_;
  int stop_fd_;
  SettleTimes times_;
  Source source_;
  FileDescriptor notify_fd_;
  StatisticsLook last_;
};

}  // namespace varnatek
