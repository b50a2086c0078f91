// The one opener: the book directory checked, the hint where no book is,
// --new's directories made, the lock taken, the store file read once.
#include "app/book_opener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/messages.h"
#include "book/journal.h"
#include "book/player_file.h"
#include "book/store_file.h"
#include "exchange/level_list.h"
#include "exchange/stats_import.h"

namespace varnatek {
namespace {

constexpr auto kLockRetryInterval = std::chrono::milliseconds(100);

// A book that --new starts says what its record rows are: the reference
// records the club's runs lower, typed in by hand, stand above the players.
void NameRecordRows(Book& book) {
  SetName(book.PlayerNames[0], kNewBookRecordNames[0]);
  SetName(book.PlayerNames[1], kNewBookRecordNames[1]);
}

bool HoldsBook(const std::filesystem::path& dir) {
  return NameExists(dir / kStoreFileName) || NameExists(dir / kJournalFileName);
}

// Where the book may be instead: a directory inside that holds one, or the
// game's own directory, which holds the statistics file and not the book;
// --new is offered only where neither is the case.
std::string NoBookText(const std::filesystem::path& dir, const std::string& shown) {
  const std::string no_book = "no book in " + shown + "; ";
  std::vector<std::string> holders;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(dir, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && HoldsBook(it->path())) holders.push_back(it->path().filename().string());
  }
  if (!holders.empty()) {
    const std::string first = *std::min_element(holders.begin(), holders.end());
    return no_book + (std::filesystem::path(shown) / first).string() + " holds one";
  }
  if (NameExists(dir / kStatisticsFileName))
    return no_book + "it holds the game's " + kStatisticsFileName +
           ": the book lives in a directory inside the game's directory";
  return no_book + "varnatek --new " + shown + " starts one there";
}

std::string LockRefusalText(const BookLock::Refusal& refusal, const std::string& shown) {
  if (!refusal.why_not.empty()) return "cannot lock book directory " + shown + ": " + refusal.why_not;
  if (refusal.holder > 0)
    return "the book is open in another program (process " + std::to_string(refusal.holder) + ")";
  return "the book is open in another program";
}

// The lock on the book in dir, tried again for up to wait_seconds while
// another program holds it.
Result<BookLock, BookLock::Refusal> TakeBookLock(const std::filesystem::path& dir, int wait_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  while (true) {
    Result<BookLock, BookLock::Refusal> lock = BookLock::Take(dir);
    // Only another holder is worth waiting for.
    if (lock || !lock.why_not().why_not.empty() || std::chrono::steady_clock::now() >= deadline) return lock;
    std::this_thread::sleep_for(kLockRetryInterval);
  }
}

OpenedBook Refused(std::string why, BookRefusal kind = BookRefusal::kOther) {
  OpenedBook refused;
  refused.refusal = std::move(why);
  refused.refused = kind;
  return refused;
}

}  // namespace

void RemoveLeftoverTemporaryFiles(const BookLock& lock, const std::filesystem::path& dir) {
  constexpr std::string_view kFilesOfTheExchange[] = {kLevelListFileEnding};
  lock.RemoveLeftoverTemporaryFiles(dir, kFilesOfTheExchange);
}

bool NameExists(const std::filesystem::path& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0 || errno != ENOENT;
}

OpenedBook OpenBook(const BookRequest& request) {
  const std::string shown = request.book_dir.value_or(".");
  const std::filesystem::path dir = shown;
  bool missing = false;
  if (request.book_dir) {
    const auto refuse = [&](const std::string& why) {
      return Refused("cannot use book directory " + shown + ": " + why);
    };
    struct stat status {};
    if (::stat(dir.c_str(), &status) != 0) {
      missing = errno == ENOENT;
      // A link to nothing is there, and --new does not make its target.
      if (missing && ::lstat(dir.c_str(), &status) == 0) return refuse(kDanglingLinkReason);
      if (!missing || !request.start_new) return refuse(missing ? "no such directory" : std::strerror(errno));
    } else if (!S_ISDIR(status.st_mode)) {
      return refuse("not a directory");
    } else if (::faccessat(AT_FDCWD, dir.c_str(), X_OK, AT_EACCESS) != 0) {
      return refuse(std::string("cannot enter it: ") + std::strerror(errno));
    }
  }
  const bool has_book = !missing && HoldsBook(dir);
  const bool may_start = request.use == BookUse::kScreen && (!request.book_dir || request.start_new);
  if (!has_book && !may_start) return Refused(NoBookText(dir, shown));
  const bool saved = NameExists(dir / kStoreFileName);
  // A first session that ended before its first save: only the program can
  // take up or drop its journal, and there is no saved book to read.
  if (request.use != BookUse::kScreen && !saved)
    return Refused("no book saved in " + shown +
                   " yet: start varnatek to take up its recovery journal or drop it");

  if (request.before_taking)
    if (std::optional<std::string> why = request.before_taking()) return Refused(*why);
  // --new: the directory as git init makes one, and save/, without which the
  // player files cannot be kept.
  if (request.start_new && !has_book) {
    std::error_code error;
    std::filesystem::create_directories(dir / kSaveDirectoryName, error);
    if (error) return Refused("cannot make book directory " + shown + ": " + error.message());
  }

  OpenedBook opened;
  opened.dir = dir;
  if (request.use != BookUse::kRead) {
    Result<BookLock, BookLock::Refusal> lock =
        TakeBookLock(dir, request.use == BookUse::kWrite ? request.wait_seconds : 0);
    if (!lock) {
      const BookLock::Refusal& refusal = lock.why_not();
      return Refused(LockRefusalText(refusal, shown),
                     refusal.why_not.empty() ? BookRefusal::kLockHeld : BookRefusal::kOther);
    }
    opened.lock = std::move(lock).value();
  }
  // A book that exists but cannot be read is never written over: every
  // command stops before it has anything to write.
  Result<LoadedBook> stored = opened.lock ? LoadStoreFile(dir, opened.lock->store_file()) : LoadStoreFile(dir);
  if (!stored) return Refused(ReadRefusalText(stored.why_not().file, stored.why_not().reason));
  // Seen once the lock is held: a program that had the book open has left.
  if (NameExists(dir / kJournalFileName))
    opened.journal = NameExists(dir / kStoreFileName) ? JournalState::kBesideBook : JournalState::kAlone;
  // The session the journal holds has changes the store file lacks.
  if (request.use == BookUse::kWrite && opened.journal != JournalState::kNone)
    return Refused(std::string("a recovery journal (") + kJournalFileName +
                       ") waits beside the book: start varnatek to take it up or drop it",
                   BookRefusal::kJournalBeside);
  opened.book = std::make_unique<Book>(std::move(stored->book));
  if (request.start_new && !has_book) NameRecordRows(*opened.book);
  opened.stored_bytes = std::move(stored->bytes);
  return opened;
}

OpenedBook BookOpener::Open() const {
  if (request_.use != BookUse::kNone) return OpenBook(request_);
  OpenedBook none;
  none.dir = request_.book_dir.value_or(".");
  return none;
}

int BookOpener::Tell(const OpenedBook& refused, std::string_view then) const {
  PrintError(err_, refused.refusal + std::string(then));
  return kNotDoneStatus;
}

int BookOpener::WithBook(const std::function<int(OpenedBook& opened)>& run) const {
  OpenedBook opened = Open();
  if (!opened.ok()) return Tell(opened);
  return run(opened);
}

BookOpener BookOpener::ForUse(BookUse use) const {
  BookOpener opener = *this;
  opener.request_.use = use;
  return opener;
}

}  // namespace varnatek
