// The history file: its lines, its append, and the pending file that carries
// a save's entries across the store file's replace.
#include "book/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "book/script_form.h"
#include "book/store_file.h"
#include "files/cp437.h"

namespace varnatek {
namespace {

constexpr char kPendingFirstLine[] = "varnatek history pending 1\n";
constexpr std::string_view kPendingStoreWord = "store";
// The history's size before the pending blocks' append. A pending file
// without this line (from an earlier version) is appended as if nothing of
// it had been made.
constexpr std::string_view kPendingSizeWord = "history";
// What the history is read in: far more than a line, far less than a file.
constexpr std::size_t kReadChunkSize = 1 << 20;
constexpr std::size_t kFieldCount = 6;
constexpr char kCutShortEnding[] = "\t(cut short)\n";  // when, level, name, old, new, cause

constexpr std::array<std::string_view, 7> kCauseWords = {"import",  "typed",   "player file", "emptied",
                                                         "renamed", "session", "record"};

void AppendLine(std::string& out, const HistoryEntry& e) {
  out += ScriptWhen(e.when, e.utc_offset, e.millisecond);
  out += '\t';
  if (e.level) out += ScriptLevel(*e.level);
  out += '\t';
  out += ScriptName(e.name);
  out += '\t';
  if (e.cause == ChangeCause::kRenamed) {
    out += ScriptName(e.old_name);
    out += '\t';
    out += ScriptName(e.name);
  } else {
    out += ScriptTime(e.old_time);
    out += '\t';
    out += ScriptTime(e.new_time);
  }
  out += '\t';
  out += CauseWord(e.cause);
  out += '\n';
}

// Calls line(text) for every line that ends with '\n', without it.
template <typename LineFunction>
void ForEachWholeLine(std::string_view text, LineFunction line) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return;  // cut short: not a line
    line(text.substr(start, end - start));
    start = end + 1;
  }
}

// Reads all of fd from offset at into bytes (as many as it has room for);
// the count read, or -1 with errno.
ssize_t ReadAt(int fd, char* bytes, std::size_t count, std::uint64_t at) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, bytes + done, count - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// What a history file's first bytes say it is.
enum class Head { kOurs, kNew, kForeign };
Head HeadOf(std::string_view first_bytes, std::uint64_t size) {
  const std::string_view line = kHistoryFirstLine;
  if (size == 0) return Head::kNew;
  if (size < line.size()) return line.starts_with(first_bytes) ? Head::kNew : Head::kForeign;
  return first_bytes == line ? Head::kOurs : Head::kForeign;
}

// The start of a file's head, as many bytes as the first line has.
bool ReadHead(int fd, std::uint64_t size, std::string& head) {
  head.assign(std::min<std::uint64_t>(size, std::string_view(kHistoryFirstLine).size()), '\0');
  return ReadAt(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
}

// The pending file: the format's line, the history's size, then blocks, each
// a "store" line with the checksum of the store file its save wrote, then
// that save's entries.
PendingHistory ParsePending(std::string_view text) {
  PendingHistory pending;
  ForEachWholeLine(text, [&](std::string_view line) {
    const auto value = [&](std::string_view word) -> std::optional<std::string_view> {
      if (line.size() > word.size() && line.starts_with(word) && line[word.size()] == '\t')
        return line.substr(word.size() + 1);
      return std::nullopt;
    };
    if (const auto checksum = value(kPendingStoreWord)) {
      pending.blocks.push_back({std::string(*checksum), {}});
    } else if (const auto size = value(kPendingSizeWord); size && pending.blocks.empty()) {
      std::uint64_t number = 0;
      const auto [end, error] = std::from_chars(size->data(), size->data() + size->size(), number);
      if (error == std::errc() && end == size->data() + size->size()) pending.history_size = number;
    } else if (auto entry = ParseHistoryLine(line); entry && !pending.blocks.empty()) {
      pending.blocks.back().entries.push_back(std::move(*entry));
    }
  });
  return pending;
}

bool WriteWhole(int fd, std::string_view bytes) {
  // One write; a file system that takes only part of it (a full disk, a
  // size limit) is a failure, and the part is skipped as a cut line.
  for (;;) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == static_cast<ssize_t>(bytes.size())) return true;
    if (n >= 0) errno = ENOSPC;
    return false;
  }
}

// What goes in front of an append to a file of size bytes whose first bytes
// are head and whose last byte is last: the first line for a new file (or
// what a cut first append left of it), or, after a last line without its
// line end (cut short by a crash), kCutShortEnding, which no entry ends
// with, so that it stays skipped and never merges with what follows.
std::string AppendPrefix(std::string_view head, std::uint64_t size, char last) {
  if (size < std::string_view(kHistoryFirstLine).size())
    return std::string(kHistoryFirstLine).substr(head.size());
  return last == '\n' ? std::string() : std::string(kCutShortEnding);
}

}  // namespace

std::string_view CauseWord(ChangeCause cause) { return kCauseWords[static_cast<std::size_t>(cause)]; }

HistoryTime HistoryTimeNow() {
  static std::atomic<std::int64_t> last{0};
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  const std::int64_t clock_now = static_cast<std::int64_t>(clock.tv_sec) * 1000 + clock.tv_nsec / 1000000;
  std::int64_t given = last.load();
  std::int64_t now = std::max(clock_now, given + 1);
  while (!last.compare_exchange_weak(given, now)) now = std::max(clock_now, given + 1);
  const std::time_t seconds = static_cast<std::time_t>(now / 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return {static_cast<std::int64_t>(seconds), static_cast<std::int32_t>(local.tm_gmtoff / 60 * 60),
          static_cast<std::int32_t>(now % 1000)};
}

std::optional<HistoryLine> ReadHistoryLine(std::string_view line) {
  // The fields split in one walk over the line: a search per field costs
  // more than the few bytes each holds.
  std::array<std::string_view, kFieldCount> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\t') continue;
    if (count == kFieldCount - 1) return std::nullopt;
    fields[count++] = line.substr(start, i - start);
    start = i + 1;
  }
  if (count != kFieldCount - 1) return std::nullopt;
  fields[count] = line.substr(start);
  HistoryLine read;
  read.when_text = fields[0];
  read.level_text = fields[1];
  read.name_text = fields[2];
  read.old_text = fields[3];
  read.new_text = fields[4];
  read.cause_text = fields[5];
  const auto when = ParseScriptWhen(fields[0]);
  if (!when) return std::nullopt;
  read.moment = *when;
  std::size_t cause = 0;
  while (cause < kCauseWords.size() && kCauseWords[cause] != fields[5]) ++cause;
  if (cause == kCauseWords.size()) return std::nullopt;
  read.cause = static_cast<ChangeCause>(cause);
  const auto name_length = ScriptNameLength(fields[2]);
  if (!name_length) return std::nullopt;
  read.name_length = *name_length;
  if (read.cause == ChangeCause::kRenamed) {
    const auto old_name_length = ScriptNameLength(fields[3]);
    if (!fields[1].empty() || !old_name_length || fields[4] != fields[2]) return std::nullopt;
    read.old_name_length = *old_name_length;
    return read;
  }
  read.level = ParseLevelHeading(fields[1]);
  const auto old_time = ParseTimeText(fields[3]);
  const auto new_time = ParseTimeText(fields[4]);
  if (!read.level || !old_time || !new_time) return std::nullopt;
  read.old_time = *old_time;
  read.new_time = *new_time;
  return read;
}

std::optional<HistoryEntry> ParseHistoryLine(std::string_view line) {
  const std::optional<HistoryLine> read = ReadHistoryLine(line);
  if (!read) return std::nullopt;
  HistoryEntry entry;
  entry.when = read->moment.when;
  entry.utc_offset = read->moment.utc_offset;
  entry.millisecond = read->moment.millisecond;
  entry.cause = read->cause;
  entry.name = *NameFromScript(read->name_text);
  if (read->cause == ChangeCause::kRenamed) {
    entry.old_name = *NameFromScript(read->old_text);
    return entry;
  }
  entry.level = read->level;
  entry.old_time = read->old_time;
  entry.new_time = read->new_time;
  return entry;
}

namespace {

// Adds the entries of text's whole lines to entries, passing over every line
// that is not one.
void AppendEntries(std::string_view text, std::vector<HistoryEntry>& entries) {
  ForEachWholeLine(text, [&](std::string_view line) {
    if (auto entry = ParseHistoryLine(line)) entries.push_back(std::move(*entry));
  });
}

}  // namespace

std::vector<HistoryEntry> ParseHistory(std::string_view text) {
  std::vector<HistoryEntry> entries;
  AppendEntries(text, entries);
  return entries;
}

bool ReadHistoryChunks(const std::filesystem::path& dir,
                       const std::function<void(std::string_view lines)>& chunk, std::string& why_not,
                       std::uint64_t from, std::uint64_t* read_to) {
  if (read_to != nullptr) *read_to = 0;
  OpenedFile opened = OpenRegularFile(dir / kHistoryFileName);
  if (opened.missing) return true;
  if (!opened.ok()) {
    why_not = opened.why_not;
    return false;
  }
  const int fd = opened.fd.get();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    why_not = std::strerror(errno);
    return false;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  std::string head;
  if (!ReadHead(fd, size, head)) {
    why_not = std::strerror(errno);
    return false;
  }
  switch (HeadOf(head, size)) {
    case Head::kNew:
      return true;
    case Head::kForeign:
      why_not = kForeignHistoryReason;
      return false;
    case Head::kOurs:
      break;
  }
  // The buffer holds what is left of a line from the last read in front of
  // the next; a line longer than the buffer is no entry and is passed over.
  std::string buffer(kReadChunkSize, '\0');
  std::size_t kept = 0;
  bool skipping = false;
  std::uint64_t line_end = std::max<std::uint64_t>(head.size(), from);
  if (read_to != nullptr) *read_to = line_end;
  for (std::uint64_t at = line_end; at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - kept, size - at));
    const ssize_t n = ReadAt(fd, buffer.data() + kept, want, at);
    if (n < 0) {
      why_not = std::strerror(errno);
      return false;
    }
    if (n == 0) break;  // the file got shorter: what it had is read
    at += static_cast<std::uint64_t>(n);
    std::string_view run(buffer.data(), kept + static_cast<std::size_t>(n));
    std::uint64_t run_at = at - run.size();
    if (skipping) {
      const std::size_t end = run.find('\n');
      if (end == std::string_view::npos) {
        kept = 0;
        continue;
      }
      run.remove_prefix(end + 1);
      run_at += end + 1;
      line_end = run_at;
      skipping = false;
    }
    const std::size_t last = run.rfind('\n');
    const std::size_t whole = last == std::string_view::npos ? 0 : last + 1;
    if (whole > 0) chunk(run.substr(0, whole));
    if (whole > 0) line_end = run_at + whole;
    if (read_to != nullptr) *read_to = line_end;
    const std::string_view rest = run.substr(whole);
    if (rest.size() == buffer.size()) {
      skipping = true;
      kept = 0;
    } else {
      std::memmove(buffer.data(), rest.data(), rest.size());
      kept = rest.size();
    }
  }
  return true;
}

std::vector<HistoryEntry> ReadHistory(const std::filesystem::path& dir, std::string* why_not) {
  // The lines are counted first, so that the entries are made room for once:
  // a vector that doubles as it goes holds half as much again at its peak.
  std::size_t lines = 0;
  std::string why;
  if (!ReadHistoryChunks(
          dir,
          [&](std::string_view text) {
            lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
          },
          why)) {
    if (why_not) *why_not = why;
    return {};
  }
  std::vector<HistoryEntry> entries;
  entries.reserve(lines);
  const bool read = ReadHistoryChunks(
      dir, [&](std::string_view lines) { AppendEntries(lines, entries); }, why);
  if (read) return entries;
  if (why_not) *why_not = why;
  return {};
}

std::string FormatHistoryLines(std::span<const HistoryEntry> entries) {
  std::string out;
  out.reserve(entries.size() * 72);
  for (const HistoryEntry& e : entries) AppendLine(out, e);
  return out;
}

std::uint64_t HistorySize(const std::filesystem::path& dir) {
  struct stat info {};
  if (::stat((dir / kHistoryFileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

Result<> AppendHistoryLines(const std::filesystem::path& dir, std::string_view lines,
                            std::optional<std::uint64_t> grown_from) {
  const std::filesystem::path file = dir / kHistoryFileName;
  auto failure = [&](int error) { return WriteError{file, std::strerror(error)}; };
  if (lines.empty()) return {};
  FileDescriptor fd(
      ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd.valid()) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return WriteError{file, kDanglingLinkReason};
    return failure(error);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure(errno);
  if (!S_ISREG(info.st_mode)) return WriteError{file, NotRegularReason(info.st_mode)};
  const auto size = static_cast<std::uint64_t>(info.st_size);
  std::string head;
  if (!ReadHead(fd.get(), size, head)) return failure(errno);
  if (HeadOf(head, size) == Head::kForeign) return WriteError{file, kForeignHistoryReason};
  const auto last_byte = [&](std::uint64_t end) {
    char last = '\n';
    if (end > 0 && ReadAt(fd.get(), &last, 1, end - 1) != 1) last = '\0';
    return last;
  };

  std::string text = AppendPrefix(head, size, last_byte(size)) + std::string(lines);
  // An append cut short after it was begun: the file has grown past the size
  // it had by a start of what that append wrote. What it made stays, and
  // only the rest is written (its last line, where the cut fell inside one,
  // is ended as cut short and written again whole).
  if (grown_from && *grown_from < size && size - *grown_from <= lines.size() + sizeof kHistoryFirstLine) {
    std::string made_head;
    const std::uint64_t from = *grown_from;
    if (ReadHead(fd.get(), from, made_head)) {
      const std::string whole = AppendPrefix(made_head, from, last_byte(from)) + std::string(lines);
      std::string made(static_cast<std::size_t>(size - from), '\0');
      if (ReadAt(fd.get(), made.data(), made.size(), from) == static_cast<ssize_t>(made.size()) &&
          std::string_view(whole).starts_with(made)) {
        if (made.size() == whole.size()) return {};
        const std::size_t line_end = whole.rfind('\n', made.size() - 1);
        if (made.back() == '\n')
          text = whole.substr(made.size());
        else if (line_end != std::string::npos)
          text = kCutShortEnding + whole.substr(line_end + 1);
      }
    }
  }
  if (!WriteWhole(fd.get(), text) || SyncFile(fd.get()) != 0) return failure(errno);
  if (!fd.Close()) return failure(errno);
  SyncDirectory(dir);  // for a history made new here
  return {};
}

std::string StoreChecksum(std::span<const std::uint8_t> bytes) {
  // FNV-1a over the bytes, and the length beside it.
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%016llx\t%zu", static_cast<unsigned long long>(hash), bytes.size());
  return text;
}

std::size_t CarriedBlocks(const std::vector<PendingBlock>& blocks,
                          std::span<const std::uint8_t> store_bytes) {
  const std::string checksum = StoreChecksum(store_bytes);
  for (std::size_t i = blocks.size(); i > 0; --i)
    if (blocks[i - 1].store_checksum == checksum) return i;
  return 0;
}

PendingHistory ReadHistoryPending(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / kHistoryPendingFileName;
  OpenedFile opened = OpenRegularFile(file);
  if (opened.missing) return {};
  PendingHistory unreadable;
  if (!opened.ok()) {
    unreadable.unreadable = WriteError{file, opened.why_not};
    return unreadable;
  }
  // Only a save's entries are in it: read whole.
  std::string text;
  char bytes[1 << 16];
  for (std::uint64_t at = 0;;) {
    const ssize_t n = ReadAt(opened.fd.get(), bytes, sizeof bytes, at);
    if (n < 0) {
      unreadable.unreadable = WriteError{file, std::strerror(errno)};
      return unreadable;
    }
    if (n == 0) break;
    text.append(bytes, static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  return ParsePending(text);
}

Result<> WriteHistoryPending(const std::filesystem::path& dir, const PendingHistory& pending) {
  std::string text = kPendingFirstLine;
  if (pending.history_size)
    text += std::string(kPendingSizeWord) + '\t' + std::to_string(*pending.history_size) + '\n';
  for (const PendingBlock& block : pending.blocks) {
    text += std::string(kPendingStoreWord) + '\t' + block.store_checksum + '\n';
    text += FormatHistoryLines(block.entries);
  }
  return ReplaceFile(dir / kHistoryPendingFileName,
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Result<> AppendHistoryPending(const std::filesystem::path& dir, PendingHistory& pending) {
  std::string lines;
  for (const PendingBlock& block : pending.blocks) lines += FormatHistoryLines(block.entries);
  if (Result<> appended = AppendHistoryLines(dir, lines, pending.history_size); !appended) return appended;
  pending.blocks.clear();
  pending.history_size.reset();
  if (pending.unreadable) return {};  // not ours to remove
  const std::filesystem::path file = dir / kHistoryPendingFileName;
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return WriteError{file, std::strerror(errno)};
  return {};
}

Result<> CommitHistoryPending(const std::filesystem::path& dir, std::span<const std::uint8_t> store_bytes,
                              PendingHistory& pending) {
  pending = ReadHistoryPending(dir);
  if (pending.unreadable) return *pending.unreadable;
  pending.blocks.resize(CarriedBlocks(pending.blocks, store_bytes));
  struct stat info {};
  if (pending.blocks.empty() && ::lstat((dir / kHistoryPendingFileName).c_str(), &info) != 0) return {};
  return AppendHistoryPending(dir, pending);
}

}  // namespace varnatek
