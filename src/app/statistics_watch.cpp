// The wait for a settled statistics file: inotify on the file's directory
// where the kernel gives it, the file's size and times looked at once a
// second where not.
#include "app/statistics_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varnatek {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool SameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The events that can change what the file's name leads to.
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The directory itself went: its notifications end, and the looks go on.
constexpr std::uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

bool LastByteEndsLine(const std::filesystem::path& file, off_t size) {
  if (size == 0) return true;
  OpenedFile opened = OpenRegularFile(file);
  if (!opened.ok()) return true;
  char last = 0;
  return ::pread(opened.fd.get(), &last, 1, size - 1) != 1 || last == '\n';
}

}  // namespace

bool operator==(const StatisticsLook& a, const StatisticsLook& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
         SameTime(a.changed, b.changed) && a.ends_with_line_end == b.ends_with_line_end;
}

StatisticsLook LookAtStatistics(const std::filesystem::path& file) {
  StatisticsLook look;
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return look;
  look.exists = true;
  look.device = status.st_dev;
  look.inode = status.st_ino;
  look.size = status.st_size;
  look.modified = status.st_mtim;
  look.changed = status.st_ctim;
  look.ends_with_line_end = !S_ISREG(status.st_mode) || LastByteEndsLine(file, status.st_size);
  return look;
}

StatisticsWatch::StatisticsWatch(std::filesystem::path file, int stop_fd, SettleTimes times, Source source)
    : file_(std::move(file)), stop_fd_(stop_fd), times_(times), source_(source) {
  if (source_ == Source::kNotifications) {
    notify_fd_ = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    std::filesystem::path dir = file_.parent_path();
    if (dir.empty()) dir = ".";
    if (!notify_fd_.valid() ||
        ::inotify_add_watch(notify_fd_.get(), dir.c_str(), kFileEvents | kDirectoryGone) < 0) {
      notify_fd_ = FileDescriptor();
      source_ = Source::kPolling;
    }
  }
  last_ = LookAtStatistics(file_);
}

StatisticsWatch::Wake StatisticsWatch::WaitFor(milliseconds timeout) {
  if (source_ == Source::kPolling && (timeout.count() < 0 || timeout > times_.poll_interval))
    timeout = times_.poll_interval;
  // Events of the directory's other files (the game's temporary file before
  // its rename, say) do not end a wait early: the time still left is waited.
  const Clock::time_point deadline = Clock::now() + timeout;
  const std::string name = file_.filename().string();
  while (true) {
    int wait_ms = -1;
    if (timeout.count() >= 0)
      wait_ms = static_cast<int>(
          std::max<milliseconds::rep>(0, std::chrono::ceil<milliseconds>(deadline - Clock::now()).count()));
    pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {notify_fd_.get(), POLLIN, 0}};
    const nfds_t count = notify_fd_.valid() ? 2 : 1;
    const int ready = ::poll(fds, count, wait_ms);
    if (ready < 0 && errno != EINTR) return Wake::kStop;
    if (ready > 0 && fds[0].revents != 0) return Wake::kStop;
    if (ready > 0 && count == 2 && fds[1].revents != 0) {
      bool about_the_file = false;
      alignas(inotify_event) char buffer[4096];
      while (true) {
        const ssize_t got = ::read(notify_fd_.get(), buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if ((event->mask & kDirectoryGone) != 0) {
            notify_fd_ = FileDescriptor();
            source_ = Source::kPolling;
            return Wake::kEvent;
          }
          if (event->len > 0 && name == event->name) about_the_file = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      if (about_the_file) return Wake::kEvent;
    }
    // A wait without end is the caller's to go on with; it looks first.
    if (timeout.count() < 0 || Clock::now() >= deadline) return Wake::kTimeout;
  }
}

bool StatisticsWatch::WaitForSettledChange() { return *WaitForSettledChange(milliseconds(-1)); }

std::optional<bool> StatisticsWatch::WaitForSettledChange(milliseconds most) {
  const Clock::time_point deadline = Clock::now() + most;
  while (true) {
    milliseconds left(-1);
    if (most.count() >= 0) {
      left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
    }
    const Wake wake = WaitFor(left);
    if (wake == Wake::kStop) return false;
    // A look after every wake: a change the notifications did not tell (a
    // file of another mount under the name) is a change all the same.
    if (LookAtStatistics(file_) == last_) continue;
    return Settle();
  }
}

bool StatisticsWatch::WaitUntilSettled() { return Settle(); }

bool StatisticsWatch::StillAsSettled() const { return LookAtStatistics(file_) == last_; }

bool StatisticsWatch::Settle() {
  StatisticsLook current = LookAtStatistics(file_);
  // When the last line was first seen cut short; none while it is whole.
  bool cut = false;
  Clock::time_point cut_since{};
  while (true) {
    // Still is measured from the last change seen; polling sees a change only
    // at its looks, so there still is one look that finds nothing new.
    const milliseconds still = source_ == Source::kPolling ? times_.poll_interval : times_.still;
    const Wake wake = WaitFor(still);
    if (wake == Wake::kStop) return false;
    const StatisticsLook now = LookAtStatistics(file_);
    if (wake == Wake::kEvent || !(now == current)) {
      current = now;
      cut = false;
      continue;
    }
    if (current.exists && !current.ends_with_line_end) {
      const Clock::time_point at = Clock::now();
      if (!cut) {
        cut = true;
        cut_since = at;
      }
      if (at - cut_since < times_.cut_line) continue;
    }
    last_ = current;
    return true;
  }
}

}  // namespace varnatek
