// The watch's loop: the signals through a pipe of their own, the wait for a
// settled statistics file, the book taken when it is free, one import, and
// the site published after it.
#include "app/import_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "app/book_opener.h"
#include "app/messages.h"
#include "app/statistics_watch.h"
#include "book/journal.h"

namespace varnatek {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// How often a book held by another program, or with a journal beside it, is
// tried again.
constexpr int kBusyRetryMs = 250;

// The write end of the signals' pipe, and whether a signal may end the
// process on the spot: everywhere but while the book or the site is being
// written, where it is left to finish and the loop ends after it. Nothing is
// written then that a kill would leave half done: the lock goes with the
// process, and no temporary file has been made yet.
int stop_write_fd = -1;
volatile std::sig_atomic_t exit_at_once = 0;

extern "C" void OnStopSignal(int) {
  if (exit_at_once != 0) ::_exit(kDoneStatus);
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stop_write_fd, &byte, 1);
  errno = saved;
}

// The self-pipe: a signal makes its read end readable, and every wait of the
// watch waits on it too.
class StopSignals {
 public:
  StopSignals() {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    stop_write_fd = fds_[1];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    // The import's reads and writes go on through a signal; the waits on the
    // pipe see it.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
      ::sigaction(kStopSignals[i], &action, &before_[i]);
  }
  ~StopSignals() {
    exit_at_once = 0;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
      ::sigaction(kStopSignals[i], &before_[i], nullptr);
    stop_write_fd = -1;
    if (fds_[0] >= 0) ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool ok() const { return fds_[0] >= 0; }
  int fd() const { return fds_[0]; }

  // Waits up to ms for a signal; true when one came (now or before).
  bool Wait(int ms) const {
    pollfd stop{fds_[0], POLLIN, 0};
    while (true) {
      const int ready = ::poll(&stop, 1, ms);
      if (ready >= 0 || errno != EINTR) return ready > 0;
    }
  }
  bool Requested() const { return Wait(0); }

 private:
  int fds_[2] = {-1, -1};
  struct sigaction before_[std::size(kStopSignals)]{};
};

// While a signal is held back, and the loop ends after what it guards.
class HeldSignals {
 public:
  HeldSignals() { exit_at_once = 0; }
  ~HeldSignals() { exit_at_once = 1; }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

class Watch {
 public:
  Watch(const ImportCommand& command, const BookOpener& opener, const Streams& streams, const StopSignals& stop)
      : command_(command), opener_(opener), streams_(streams), stop_(stop) {}

  // The book opened for the import: true with it in opened; false when a
  // signal came first, or when the book cannot be opened for another reason
  // than a program or a journal, which is then told and the change left.
  bool TakeBook(OpenedBook& opened) {
    std::string told;
    while (true) {
      opened = opener_.Open();
      if (opened.ok()) return true;
      if (opened.refusal != told) {
        told = opened.refusal;
        if (opened.refused == BookRefusal::kLockHeld)
          opener_.Tell(opened, "; the import waits until it is closed");
        else if (opened.refused == BookRefusal::kJournalBeside)
          opener_.Tell(opened, "; the import waits until then");
        else
          opener_.Tell(opened);
      }
      if (opened.refused == BookRefusal::kOther) return false;
      // The journal is looked for without the lock, which the program
      // started to take it up must find free.
      if (opened.refused == BookRefusal::kJournalBeside) {
        const std::filesystem::path journal =
            std::filesystem::path(command_.book_dir.value_or(".")) / kJournalFileName;
        while (NameExists(journal))
          if (stop_.Wait(kBusyRetryMs)) return false;
        continue;
      }
      if (stop_.Wait(kBusyRetryMs)) return false;
    }
  }

  // One import of what the statistics file holds now, and the site after it.
  // False when a signal ended it.
  bool ImportAndPublish(bool first) {
    OpenedBook opened;
    if (!TakeBook(opened)) return !stop_.Requested();
    std::optional<HeldSignals> held;
    const ImportOutcome outcome =
        ImportOnce(opened, command_, streams_, true,
                   {.before_writing =
                        [&] {
                          held.emplace();
                          return !stop_.Requested();
                        },
                    // The statistics are read with the signals free: a long read stops at once.
                    .after_finishing = [&] { held.reset(); }});
    opened = OpenedBook();  // the lock let go
    held.reset();
    if (stop_.Requested()) return false;
    if (command_.publish && (first || outcome.changed)) {
      const HeldSignals publishing;
      PublishAfterImport(command_, opener_, streams_);
    }
    return !stop_.Requested();
  }

 private:
  const ImportCommand& command_;
  const BookOpener& opener_;
  const Streams& streams_;
  const StopSignals& stop_;
};

}  // namespace

int RunImportWatch(const ImportCommand& command, const BookOpener& opener, const Streams& streams) {
  const StopSignals stop;
  if (!stop.ok()) {
    PrintError(streams.err, std::string("cannot watch: ") + std::strerror(errno));
    return kNotDoneStatus;
  }
  // What stops the watch from starting: the book (a program or a journal on
  // it is waited for), and the directory the statistics file is in.
  {
    const OpenedBook opened = opener.Open();
    if (!opened.ok() && opened.refused == BookRefusal::kOther) return opener.Tell(opened);
  }
  const std::filesystem::path statistics = StatisticsPath(command, command.book_dir.value_or("."));
  std::filesystem::path folder = statistics.parent_path();
  if (folder.empty()) folder = ".";
  std::string why_not;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0)
    why_not = std::strerror(errno);
  else if (!S_ISDIR(status.st_mode))
    why_not = "not a directory";
  if (!why_not.empty()) {
    PrintError(streams.err, "cannot watch " + ShownShortName(statistics) + " in " + ShownShortName(folder) +
                                ": " + why_not);
    return kNotDoneStatus;
  }

  exit_at_once = 1;
  // Watched from before the first import, so that a run that lands during it
  // is imported after it.
  StatisticsWatch changes(statistics, stop.fd());
  Watch watch(command, opener, streams, stop);
  if (!watch.ImportAndPublish(true)) return kDoneStatus;
  PrintError(streams.err,
             "watching " + ShownShortName(statistics) + " for changes; TERM, INT or HUP ends the watch");
  while (changes.WaitForSettledChange())
    if (!watch.ImportAndPublish(false)) break;
  return kDoneStatus;
}

}  // namespace varnatek
