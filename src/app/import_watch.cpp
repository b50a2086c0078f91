// The watch's loop: the signals through the process's signal pipe, the wait
// for a settled statistics file, the book taken when it is free, one import
// of a file still as it settled, and the site published after it.
#include "app/import_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/book_opener.h"
#include "app/messages.h"
#include "app/statistics_watch.h"
#include "app/sync_command.h"
#include "book/journal.h"
#include "book/store_file.h"
#include "files/file_io.h"
#include "terminal/signal_pipe.h"

namespace varnatek {
namespace {

// How often a book held by another program, or with a journal beside it, is
// tried again.
constexpr int kBusyRetryMs = 250;

// A signal ends the watch on the spot everywhere but while the book or the
// site is being written, where it is left to finish and the loop ends after
// it. Nothing is written then that a kill would leave half done: the lock
// goes with the process, and no temporary file has been made yet.
class HeldSignals {
 public:
  explicit HeldSignals(SignalPipe& signals) : signals_(signals) { signals_.EndAtOnce(std::nullopt); }
  ~HeldSignals() { signals_.EndAtOnce(kDoneStatus); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  SignalPipe& signals_;
};

// Whether the reader of out has gone (a pipe or socket closed at its other
// end), so that nothing written there will ever be read.
bool ReaderGone(std::FILE* out) {
  pollfd end{::fileno(out), 0, 0};
  return ::poll(&end, 1, 0) == 1 && (end.revents & (POLLERR | POLLHUP)) != 0;
}

class Watch {
 public:
  enum class Next { kGoOn, kStop, kReaderGone };

  Watch(const ImportCommand& command, const BookOpener& opener, const Streams& streams, SignalPipe& signals,
        StatisticsWatch& changes, std::filesystem::path statistics)
      : command_(command),
        opener_(opener),
        streams_(streams),
        signals_(signals),
        changes_(changes),
        statistics_(std::move(statistics)) {}

  // One import of what the statistics file holds once it is still, and the
  // site after it.
  Next ImportAndPublish(bool first) {
    told_.clear();
    bool changed = false;
    if (!NameExists(statistics_)) {
      // The normal state of a night before its first run.
      if (!waiting_told_)
        PrintError(streams_.err, "waiting for the game to write " + ShownShortName(statistics_));
      waiting_told_ = true;
    } else {
      waiting_told_ = false;
      const std::optional<bool> imported = ImportWhole();
      if (!imported) return Next::kStop;
      changed = *imported;
    }
    const bool synced_in = command_.sync && (first || changed) && Sync();
    // The save is done; its lines could not be read by anyone.
    const bool reader_gone = std::ferror(streams_.out) != 0 && ReaderGone(streams_.out);
    if (command_.publish && (first || changed || synced_in)) {
      const HeldSignals publishing(signals_);
      // A wait for the site's lock is no publish under way: a signal ends
      // it at once, as it ends the watch's own waits.
      PublishAfterImport(command_, opener_, streams_,
                         {.lock_waiting =
                              [&] {
                                // A signal from now on ends it; one that came before, now.
                                signals_.EndAtOnce(kDoneStatus);
                                if (signals_.Pending()) {
                                  std::fflush(nullptr);
                                  ::_exit(kDoneStatus);
                                }
                              },
                          .locked = [&] { signals_.EndAtOnce(std::nullopt); }});
    }
    if (reader_gone) {
      PrintError(streams_.err, "standard output's reader is gone; the watch ends");
      return Next::kReaderGone;
    }
    return signals_.Pending() ? Next::kStop : Next::kGoOn;
  }

  // The sync while the watch waits, and the site after what it brought: an
  // import with no run.
  Next SyncWhileWaiting() {
    if (!Sync() || !command_.publish) return signals_.Pending() ? Next::kStop : Next::kGoOn;
    const HeldSignals publishing(signals_);
    PublishAfterImport(command_, opener_, streams_);
    return signals_.Pending() ? Next::kStop : Next::kGoOn;
  }

 private:
  // varnatek sync on the book, as typed; a failure is told and the watch
  // goes on. Whether the store file changed, so that the site follows.
  bool Sync() {
    const std::filesystem::path store =
        std::filesystem::path(command_.book_dir.value_or(".")) / kStoreFileName;
    const FileBytes before = ReadFileBytes(store, kStoreFileSize + 1);
    {
      const HeldSignals syncing(signals_);
      opener_.WithBook([&](OpenedBook& opened) { return RunSync({.book_dir = command_.book_dir}, opened, streams_); });
    }
    return ReadFileBytes(store, kStoreFileSize + 1).bytes != before.bytes;
  }
  // The book opened for the import: true with it in opened; false when a
  // signal came first, or when the book cannot be opened for another reason
  // than a program or a journal, which is then told and the change left.
  bool TakeBook(OpenedBook& opened) {
    while (true) {
      opened = opener_.Open();
      if (opened.ok()) return true;
      if (opened.refusal != told_) {
        told_ = opened.refusal;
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
          if (signals_.Wait(kBusyRetryMs)) return false;
        continue;
      }
      if (signals_.Wait(kBusyRetryMs)) return false;
    }
  }

  // The import of a run whole: the file read only as it last settled, and
  // where it changed meanwhile (while the book was held, or during the read)
  // nothing written and the file waited on until it is still again. Whether
  // the book changed; nullopt when a signal ended it.
  std::optional<bool> ImportWhole() {
    while (true) {
      OpenedBook opened;
      if (!TakeBook(opened)) {
        if (signals_.Pending()) return std::nullopt;
        return false;
      }
      bool moved = !changes_.StillAsSettled();
      std::optional<HeldSignals> held;
      ImportOutcome outcome;
      if (!moved)
        outcome = ImportOnce(opened, command_, streams_, true,
                             {.before_writing =
                                  [&] {
                                    held.emplace(signals_);
                                    moved = !changes_.StillAsSettled();
                                    if (!moved && !signals_.Pending()) return true;
                                    held.reset();
                                    return false;
                                  },
                              // The statistics are read with the signals free: a long read stops at once.
                              .after_finishing = [&] { held.reset(); }});
      opened = OpenedBook();  // the lock let go
      held.reset();
      if (signals_.Pending()) return std::nullopt;
      if (!moved) return outcome.changed;
      if (!changes_.WaitUntilSettled()) return std::nullopt;
    }
  }

  const ImportCommand& command_;
  const BookOpener& opener_;
  const Streams& streams_;
  SignalPipe& signals_;
  StatisticsWatch& changes_;
  const std::filesystem::path statistics_;
  // The refusal last told while the book is waited for, so that it is told
  // once however often it is tried again.
  std::string told_;
  bool waiting_told_ = false;
};

}  // namespace

int RunImportWatch(const ImportCommand& command, const BookOpener& opener, const Streams& streams) {
  SignalPipe* signals = SignalPipe::Get();
  if (signals == nullptr) {
    PrintError(streams.err, std::string("cannot watch: ") + std::strerror(errno));
    return kNotDoneStatus;
  }
  // The import's reads and writes go on through a signal; the waits on the
  // pipe see it.
  signals->Catch({SIGTERM, SIGINT, SIGHUP}, true);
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
  signals->EndAtOnce(kDoneStatus);
  // Watched from before the first import, so that a run that lands during it
  // is imported after it.
  StatisticsWatch changes(statistics, signals->fd());
  Watch watch(command, opener, streams, *signals, changes, statistics);
  const auto ended = [](Watch::Next next) {
    return next == Watch::Next::kReaderGone ? kWriteFailedStatus : kDoneStatus;
  };
  Watch::Next next = watch.ImportAndPublish(true);
  if (next != Watch::Next::kGoOn) return ended(next);
  PrintError(streams.err,
             "watching " + ShownShortName(statistics) + " for changes; TERM, INT or HUP ends the watch");
  const bool every = command.sync && command.sync_every > 0;
  while (true) {
    const std::optional<bool> change =
        every ? changes.WaitForSettledChange(std::chrono::seconds(command.sync_every))
              : std::optional<bool>(changes.WaitForSettledChange());
    if (change && !*change) break;
    next = change ? watch.ImportAndPublish(false) : watch.SyncWhileWaiting();
    if (next != Watch::Next::kGoOn) return ended(next);
  }
  return kDoneStatus;
}

}  // namespace varnatek
