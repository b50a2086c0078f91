// The journal's writer thread and the words for what a journal changed.
#include "book/journal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "book/store_file.h"

namespace varnatek {

JournalWriter::JournalWriter(std::filesystem::path dir, const Book& written)
    : file_(std::move(dir) / kJournalFileName), last_handed_(written) {
  // Signals are for the thread that waits for keys; this one never takes them.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

JournalWriter::~JournalWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JournalWriter::Update(const Book& book) {
  if (book == last_handed_) return;
  last_handed_ = book;
  std::vector<std::uint8_t> bytes = EncodeStoreFile(book);
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(bytes);
  }
  changed_.notify_all();
}

void JournalWriter::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || (!pending_ && !writing_); });
}

std::vector<WriteError> JournalWriter::TakeFailures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

bool JournalWriter::Remove() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    pending_.reset();
    changed_.notify_all();
    changed_.wait(lock, [this] { return !writing_; });
  }
  return ::unlink(file_.c_str()) == 0 || errno == ENOENT;
}

void JournalWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) return;
    const std::vector<std::uint8_t> bytes = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    std::optional<WriteError> error = ReplaceFile(file_, bytes);
    lock.lock();
    writing_ = false;
    if (error) failures_.push_back(std::move(*error));
    changed_.notify_all();
  }
}

std::string DescribeChanges(const Book& stored, const Book& journal) {
  int times = 0;
  for (int p = 0; p < kPlayerCount; ++p)
    for (int s = 0; s < kSlotCount; ++s) times += stored.TimeTable[p][s] != journal.TimeTable[p][s];
  int names = 0;
  for (int p = 0; p < kPlayerCount; ++p) names += stored.PlayerNames[p] != journal.PlayerNames[p];
  std::string words;
  const auto add = [&words](const std::string& part) { words += (words.empty() ? "" : ", ") + part; };
  if (times > 0) add(std::to_string(times) + (times == 1 ? " time" : " times"));
  if (names > 0) add(std::to_string(names) + (names == 1 ? " name" : " names"));
  if (stored.ShowPresets != journal.ShowPresets) add("the show presets");
  Book stored_view = stored;
  stored_view.TimeTable = journal.TimeTable;
  stored_view.PlayerNames = journal.PlayerNames;
  stored_view.ShowPresets = journal.ShowPresets;
  if (!(stored_view == journal)) add("the view");
  return words;
}

}  // namespace varnatek
