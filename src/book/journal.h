// The recovery journal "varnatek.jnl": while the program runs, the book as it
// stands, as a store-file image beside the store file, so that a session
// that ends without Esc (a closed terminal, a signal, a crash, a power cut)
// can be taken up again at the next start.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "book/book.h"
#include "files/file_io.h"
#include "files/result.h"

namespace varnatek {

inline constexpr char kJournalFileName[] = "varnatek.jnl";
inline constexpr int kJournalDelayMilliseconds = 30;
inline constexpr char kDamagedJournalSuffix[] = ".damaged";

// What start-up finds at dir/varnatek.jnl, beside the store file's book.
// The program always writes the journal whole, as a store-file image of a
// book, so one of another size or with bytes no book gives is damage: it is
// renamed aside at once (varnatek.jnl.damaged, or .damaged.2 and on where
// that is taken) and never offered or written over. A journal that holds the
// store file's own book has nothing to recover and is removed.
struct FoundJournal {
  // A whole journal that differs from the store file: the session to offer,
  // and the journal's bytes as read.
  std::unique_ptr<Book> book;
  std::vector<std::uint8_t> bytes;
  // When the journal and the store file were last written (0 where there is
  // no such file), and whether the store file was written after the journal,
  // so that the user sees the book was saved since.
  std::time_t journal_changed = 0;
  std::time_t store_changed = 0;
  bool older_than_store = false;
  // A damaged journal: what is wrong with it ("0 bytes"), and where it went,
  // or why it could not be moved (it then stays where it is).
  bool damaged = false;
  std::string damage;
  std::filesystem::path damaged_as;
  std::string move_error;
};
// A journal that exists but cannot be read gives why instead: the program
// must not start.
Result<FoundJournal> FindJournal(const std::filesystem::path& dir, const Book& stored);

// Writes dir/varnatek.jnl, the book's store-file image, whole or not at all.
Result<> WriteJournal(const Book& book, const std::filesystem::path& dir);

// Keeps dir/varnatek.jnl up to date from a thread of its own, so that the
// flush to the disk never holds up a key: the newest book handed over is
// written through ReplaceFile a short while after it changed (when the keys
// of a burst have been answered), and books handed over meanwhile are passed
// by. A book is thus on the disk at most kJournalDelay after the last write.
class JournalWriter {
 public:
  // written: the book the journal on disk already holds (the store file's
  // book when there is no journal yet; a journal equal to it need not be
  // written). delay: how long after a change the book is written.
  JournalWriter(std::filesystem::path dir, const Book& written,
                std::chrono::milliseconds delay = std::chrono::milliseconds(kJournalDelayMilliseconds));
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
  const std::chrono::milliseconds delay_;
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
// 2 names, the show presets, the view", player by player (MatchPlayers), so
// that a player the import moved to another row changed only what changed.
// Empty when nothing differs.
std::string DescribeChanges(const Book& stored, const Book& journal);

}  // namespace varnatek
