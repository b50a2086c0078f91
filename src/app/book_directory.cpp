#include "app/book_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "book/journal.h"
#include "book/store_file.h"

namespace varnatek {
namespace {

// A lock that is given up is noticed after about this long, and a wait overruns its limit by about
// as much.
constexpr auto kLockRetryInterval = std::chrono::milliseconds(100);

}  // namespace

// An error other than ENOENT, such as a denied search permission, also counts as a name that
// exists.
bool NameExists(const char* name) {
  struct stat status {};
  return ::lstat(name, &status) == 0 || errno != ENOENT;
}

void PrintError(std::string_view text) {
  // A string_view need not end in a zero byte, so the length is passed along with the pointer.
  std::fprintf(stderr, "varnatek: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::optional<std::string> EnterBookDirectory(const std::optional<std::string>& dir, bool need_book) {
  if (dir) {
    const auto refuse = [&](const std::string& why) {
      return "cannot use book directory \"" + *dir + "\": " + why;
    };
    struct stat status {};
    if (::stat(dir->c_str(), &status) != 0)
      return refuse(errno == ENOENT ? "no such directory" : std::strerror(errno));
    if (!S_ISDIR(status.st_mode)) return refuse("not a directory");
    if (::chdir(dir->c_str()) != 0) return refuse(std::string("cannot enter it: ") + std::strerror(errno));
  }
  // Runs after chdir, so the bare file names are looked up inside dir.
  if (need_book && !NameExists(kStoreFileName) && !NameExists(kJournalFileName)) {
    const std::string shown = dir.value_or(".");
    return "no book in " + shown + "; varnatek --new " + shown + " starts one there";
  }
  return std::nullopt;
}

std::string ShownName(const std::filesystem::path& file) {
  std::filesystem::path shown;
  bool leading = true;
  for (const std::filesystem::path& part : file) {
    // Only the parts before the first real one are dropped: "././save/./x.tim" becomes
    // "save/./x.tim".
    if (leading && part == ".") continue;
    leading = false;
    shown /= part;
  }
  return shown.string();
}

std::string ReadRefusalText(const std::filesystem::path& file, std::string_view why_not) {
  return "cannot read " + ShownName(file) + ": " + std::string(why_not);
}

std::string WriteErrorText(const WriteError& error) {
  return "cannot write " + ShownName(error.file) + ": " + error.reason;
}

bool LoadBook(Book& book, std::string& refusal, std::vector<std::uint8_t>* bytes) {
  LoadedBook stored = LoadStoreFile(".");
  if (!stored.ok()) {
    refusal = ReadRefusalText(kStoreFileName, stored.why_not);
    return false;
  }
  book = stored.book;
  if (bytes) *bytes = std::move(stored.bytes);
  return true;
}

std::string LockRefusalText(const BookLock::Refusal& refusal) {
  // A reason means that locking itself failed, so it goes before any talk of a holder; a holder of
  // 0 or less leaves the process unnamed.
  if (!refusal.why_not.empty()) return "cannot lock the book directory: " + refusal.why_not;
  if (refusal.holder > 0)
    return "the book is open in another program (process " + std::to_string(refusal.holder) + ")";
  return "the book is open in another program";
}

BookLock TakeBookLock(int wait_seconds, std::string& refusal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  while (true) {
    BookLock::Refusal locked_out;
    BookLock lock = BookLock::Take(".", locked_out);
    // Only another holder is worth waiting for.
    if (lock.held() || !locked_out.why_not.empty() || std::chrono::steady_clock::now() >= deadline) {
      if (!lock.held()) refusal = LockRefusalText(locked_out);
      return lock;
    }
    std::this_thread::sleep_for(kLockRetryInterval);
  }
}

}  // namespace varnatek
