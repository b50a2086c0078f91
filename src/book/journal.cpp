// The journal's writer thread and the words for what a journal changed.
#include "book/journal.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "book/player_match.h"
#include "book/store_file.h"

namespace varnatek {

Result<> WriteJournal(const Book& book, const std::filesystem::path& dir) {
  return ReplaceFile(dir / kJournalFileName, EncodeStoreFile(book));
}

namespace {

// What is wrong with the bytes of a journal; empty when the program can have
// written them: a store-file image, whole, of a book in range.
std::string JournalDamage(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() != kStoreFileSize)
    return std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes");
  // The right size is not enough: bytes that decoding and encoding again do not reproduce are
  // refused too.
  if (EncodeStoreFile(DecodeStoreFile(bytes)) != bytes) return "a view no book has";
  return {};
}

// Renames file aside to the first free name of file + ".damaged",
// ".damaged.2", ...; the name it went to, or why not.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path aside = file;
    aside += kDamagedJournalSuffix;
    if (n > 1) aside += "." + std::to_string(n);
    struct stat info {};
    if (::lstat(aside.c_str(), &info) == 0) continue;
    if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
    return WriteError{file, std::strerror(errno)};
  }
  return WriteError{file, "every name for it is taken"};
}

// Equal times give false, so a journal as old as the store file is not reported as older.
bool WrittenBefore(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec < b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

}  // namespace

Result<FoundJournal> FindJournal(const std::filesystem::path& dir, const Book& stored) {
  FoundJournal found;
  const std::filesystem::path file = dir / kJournalFileName;
  // One byte more than a journal holds, so that a longer one shows.
  FileBytes read = ReadFileBytes(file, kStoreFileSize + 1);
  if (read.missing) return found;
  if (!read.ok()) return WriteError{file, read.why_not};
  found.damage = JournalDamage(read.bytes);
  if (!found.damage.empty()) {
    found.damaged = true;
    if (Result<std::filesystem::path> aside = MoveAside(file))
      found.damaged_as = std::move(aside).value();
    else
      found.move_error = aside.why_not().reason;
    return found;
  }
  found.book = std::make_unique<Book>(DecodeStoreFile(read.bytes));
  if (*found.book == stored) {
    found.book.reset();
    ::unlink(file.c_str());
    return found;
  }
  found.bytes = std::move(read.bytes);
  struct stat journal_info {};
  struct stat store_info {};
  const bool journal_known = ::stat(file.c_str(), &journal_info) == 0;
  const bool store_known = ::stat((dir / kStoreFileName).c_str(), &store_info) == 0;
  if (journal_known) found.journal_changed = journal_info.st_mtime;
  if (store_known) found.store_changed = store_info.st_mtime;
  found.older_than_store = journal_known && store_known && WrittenBefore(journal_info, store_info);
  return found;
}

JournalWriter::JournalWriter(std::filesystem::path dir, const Book& written, std::chrono::milliseconds delay)
    : dir_(std::move(dir)), delay_(delay), pending_book_(written) {
  // Signals are for the thread that waits for keys; this one never takes them.
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the signals are blocked before it starts and the
  // old mask is restored after.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// A change still waiting out its delay is dropped here; call Flush first if it must reach the
// disk.
JournalWriter::~JournalWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JournalWriter::Update(const Book& book) {
  bool was_pending;
  {
    std::lock_guard lock(mutex_);
    // After a failed write the same book still compares equal here, so only RetryFailedWrite
    // queues it again.
    if (book == pending_book_) return;
    pending_book_ = book;
    was_pending = std::exchange(pending_, true);
  }
  // A change already pending has woken the thread, and the delay is not restarted: with 50 ms,
  // updates at 0, 20 and 40 give one write, of the third book.
  if (!was_pending) changed_.notify_all();
}

void JournalWriter::RetryFailedWrite() {
  {
    std::lock_guard lock(mutex_);
    if (!last_write_failed_ || pending_) return;
    pending_ = true;
  }
  changed_.notify_all();
}

void JournalWriter::Flush() {
  std::unique_lock lock(mutex_);
  flushing_ = true;
  changed_.notify_all();
  // Returns after a failed write as well; TakeFailures tells the outcome.
  changed_.wait(lock, [this] { return stopping_ || (!pending_ && !writing_); });
  flushing_ = false;
}

std::vector<WriteError> JournalWriter::TakeFailures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

bool JournalWriter::Remove() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    // A replace still under way would bring the file back after the unlink; with stopping_ set, no
    // later one starts.
    changed_.wait(lock, [this] { return !writing_; });
  }
  return ::unlink((dir_ / kJournalFileName).c_str()) == 0 || errno == ENOENT;
}

void JournalWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || pending_; });
    // The keys of a burst are answered first; a flush does not wait.
    changed_.wait_for(lock, delay_, [this] { return stopping_ || flushing_; });
    if (stopping_) return;
    bytes_ = EncodeStoreFile(pending_book_);
    pending_ = false;
    writing_ = true;
    lock.unlock();
    const Result<> written = ReplaceFile(dir_ / kJournalFileName, bytes_);
    lock.lock();
    writing_ = false;
    last_write_failed_ = !written;
    if (!written) failures_.push_back(written.why_not());
    changed_.notify_all();
  }
}

std::string DescribeChanges(const Book& stored, const Book& journal) {
  // By player: a row the import's ordering moved is no change.
  const PlayerMatch match = MatchPlayers(stored, journal);
  int times = 0;
  int names = 0;
  for (int p = 0; p < kPlayerCount; ++p) {
    const int before = match.before_row[p];
    for (int s = 0; s < kSlotCount; ++s) times += stored.TimeTable[before][s] != journal.TimeTable[p][s];
    names += stored.PlayerNames[before] != journal.PlayerNames[p];
  }
  std::string words;
  const auto add = [&words](const std::string& part) { words += (words.empty() ? "" : ", ") + part; };
  if (times > 0) add(std::to_string(times) + (times == 1 ? " time" : " times"));
  if (names > 0) add(std::to_string(names) + (names == 1 ? " name" : " names"));
  if (stored.ShowPresets != journal.ShowPresets) add("the show presets");
  // With the parts already compared copied over from the journal, any difference left is in the
  // view.
  Book stored_view = stored;
  stored_view.TimeTable = journal.TimeTable;
  stored_view.PlayerNames = journal.PlayerNames;
  stored_view.ShowPresets = journal.ShowPresets;
  if (!(stored_view == journal)) add("the view");
  return words;
}

}  // namespace varnatek
