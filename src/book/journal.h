// The recovery journal "varnatek.jnl": while the program runs, the book as it
// stands, as a store-file image beside the store file, so that a session
// that ends without Esc (a closed terminal, a signal, a crash, a power cut)
// can be taken up again at the next start.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "book/book.h"
#include "files/file_io.h"

namespace varnatek {

inline constexpr char kJournalFileName[] = "varnatek.jnl";
inline constexpr int kJournalDelayMilliseconds = 30;

// Writes dir/varnatek.jnl, the book's store-file image, whole or not at all.
std::optional<WriteError> WriteJournal(const Book& book, const std::filesystem::path& dir);

// Keeps dir/varnatek.jnl up to date from a thread of its own, so that the
// flush to the disk never holds up a key: the newest book handed over is
// written through ReplaceFile a short while after it changed (when the keys
// of a burst have been answered), and books handed over meanwhile are passed
// by. A book is thus on the disk at most kJournalDelay after the last write.
class JournalWriter {
 public:
  // written: the book the journal on disk already holds (the store file's
  // book when there is no journal yet; a journal equal to it need not be
  // written).
  JournalWriter(std::filesystem::path dir, const Book& written);
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;
  // Stops the thread after the write under way.
  ~JournalWriter();

  // The book after a command; cheap when it has not changed.
  void Update(const Book& book);
  // Tries the last book handed over again when its write failed.
  void RetryFailedWrite();
  // Waits until the last book handed over is on disk or its write failed.
  void Flush();
  // The writes that failed since the last call.
  std::vector<WriteError> TakeFailures();
  // Stops writing and removes the journal; false with errno when it is there
  // and cannot be removed.
  bool Remove();

 private:
  void Run();

  const std::filesystem::path dir_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Book pending_book_;  // the last book handed over, written or not
  bool pending_ = false;
  bool flushing_ = false;
  std::vector<std::uint8_t> bytes_;  // the image being written, its room kept
  bool writing_ = false;
  bool last_write_failed_ = false;
  bool stopping_ = false;
  std::vector<WriteError> failures_;
  std::thread thread_;
};

// What a journal changed against the store file, in words: "12 times,
// 2 names, the show presets, the view". Empty when nothing differs.
std::string DescribeChanges(const Book& stored, const Book& journal);

}  // namespace varnatek
