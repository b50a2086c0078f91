// The history file: its lines, its append, and the pending file that carries
// a save's entries across the store file's replace.
#include "book/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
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
  if (!LooksLikeHistory(first_bytes)) return Head::kForeign;
  return size < std::string_view(kHistoryFirstLine).size() ? Head::kNew : Head::kOurs;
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

bool LooksLikeHistory(std::string_view first_bytes) {
  const std::string_view line = kHistoryFirstLine;
  return first_bytes.size() < line.size() ? line.starts_with(first_bytes) : first_bytes.starts_with(line);
}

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

namespace {

// The bytes of x that are tabs, as their top bits: exact, no byte next to a
// tab is taken for one.
constexpr std::uint64_t TabBytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t y = x ^ 0x0909090909090909ull;
  return ~(((y & kLow7) + kLow7) | y | kLow7);
}

// Eight bytes of text from at, the first in the lowest bits.
std::uint64_t Word(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Splits a line at its tabs into its six fields; false where it has another
// count of them. The moment is 25 or 29 bytes and a level none or 5 or 6,
// and every byte of theirs is checked by its reader, so their tabs are
// looked for only where they may stand; the other three are found eight
// bytes a step. A line is read a million times over for a long history.
bool SplitFields(std::string_view line, std::array<std::string_view, kFieldCount>& fields) {
  const char* const text = line.data();
  const std::size_t size = line.size();
  const auto tab_at = [&](std::size_t at) { return at < size && text[at] == '\t'; };
  const std::size_t when = tab_at(25) ? 25 : tab_at(29) ? 29 : 0;
  if (when == 0) return false;
  const std::size_t level = tab_at(when + 1) ? 0 : tab_at(when + 6) ? 5 : tab_at(when + 7) ? 6 : 7;
  if (level == 7) return false;
  fields[0] = std::string_view(text, when);
  fields[1] = std::string_view(text + when + 1, level);
  std::size_t count = 2, start = when + level + 2, i = start;
  const auto tab = [&](std::size_t at) {
    if (count == kFieldCount - 1) return false;
    fields[count++] = std::string_view(text + start, at - start);
    start = at + 1;
    return true;
  };
  for (; i + 8 <= size; i += 8)
    for (std::uint64_t tabs = TabBytes(Word(text + i)); tabs != 0; tabs &= tabs - 1)
      if (!tab(i + static_cast<std::size_t>(std::countr_zero(tabs)) / 8)) return false;
  for (; i < size; ++i)
    if (text[i] == '\t' && !tab(i)) return false;
  if (count != kFieldCount - 1) return false;
  fields[count] = line.substr(start);
  return true;
}

// Two digits at at, into value; false where they are not both digits.
bool TwoDigitsAt(std::string_view text, std::size_t at, unsigned& value) {
  const unsigned tens = static_cast<unsigned>(text[at] - '0'),
                 ones = static_cast<unsigned>(text[at + 1] - '0');
  value = tens * 10 + ones;
  return tens <= 9 && ones <= 9;
}

// The cause a word names; nullopt for any other text.
std::optional<ChangeCause> CauseOfWord(std::string_view word) {
  // Told apart by their first letter and length before a comparison.
  for (std::size_t cause = 0; cause < kCauseWords.size(); ++cause)
    if (kCauseWords[cause].size() == word.size() && kCauseWords[cause][0] == word[0] &&
        kCauseWords[cause] == word)
      return static_cast<ChangeCause>(cause);
  return std::nullopt;
}

// The glyphs of a name's script form, as ScriptNameLength counts them; a
// name of plain letters, the most of them, is counted by its bytes.
std::optional<std::size_t> NameLength(std::string_view text) {
  if (text.size() <= static_cast<std::size_t>(kNameMaxLength) &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return text.size();
  return ScriptNameLength(text);
}

}  // namespace

std::optional<ScriptMoment> HistoryLineParser::Moment(std::string_view text) {
  // The minutes and seconds of a moment at the hour read before, and its
  // millisecond where it has one: "MM:SS+01:00" or "MM:SS.120+01:00" past
  // the hour's text.
  const std::size_t zone = text.size() == 29 ? 23 : 19;
  if (have_hour_ && (text.size() == 25 || (text.size() == 29 && text[19] == '.')) &&
      std::memcmp(text.data(), hour_, sizeof hour_) == 0 &&
      std::memcmp(text.data() + zone, zone_, sizeof zone_) == 0 && text[13] == ':' && text[16] == ':') {
    unsigned minute = 0, second = 0, hundreds = 0, rest = 0;
    if (!TwoDigitsAt(text, 14, minute) || !TwoDigitsAt(text, 17, second) || minute > 59 || second > 59)
      return std::nullopt;
    std::int32_t millisecond = kWholeSecond;
    if (zone == 23) {
      if (!TwoDigitsAt(text, 20, hundreds) || !TwoDigitsAt(text, 21, rest)) return std::nullopt;
      millisecond = static_cast<std::int32_t>(hundreds * 10 + rest % 10);
    }
    return ScriptMoment{hour_start_ + minute * 60 + second, utc_offset_, millisecond};
  }
  const std::optional<ScriptMoment> moment = ParseScriptWhen(text);
  if (moment) {
    std::memcpy(hour_, text.data(), sizeof hour_);
    std::memcpy(zone_, text.data() + zone, sizeof zone_);
    const auto digit = [&](std::size_t at) { return static_cast<std::int64_t>(text[at] - '0'); };
    hour_start_ = moment->when - (digit(14) * 10 + digit(15)) * 60 - (digit(17) * 10 + digit(18));
    utc_offset_ = moment->utc_offset;
    have_hour_ = true;
  }
  return moment;
}

bool HistoryLineParser::Read(std::string_view line, HistoryLine& read) {
  std::array<std::string_view, kFieldCount> fields;
  if (!SplitFields(line, fields)) return false;
  read.when_text = fields[0];
  read.level_text = fields[1];
  read.name_text = fields[2];
  read.old_text = fields[3];
  read.new_text = fields[4];
  read.cause_text = fields[5];
  const auto when = Moment(fields[0]);
  if (!when) return false;
  read.moment = *when;
  const auto cause = CauseOfWord(fields[5]);
  if (!cause) return false;
  read.cause = *cause;
  const auto name_length = NameLength(fields[2]);
  if (!name_length) return false;
  read.name_length = *name_length;
  if (read.cause == ChangeCause::kRenamed) {
    const auto old_name_length = NameLength(fields[3]);
    if (!fields[1].empty() || !old_name_length || fields[4] != fields[2]) return false;
    read.old_name_length = *old_name_length;
    read.level.reset();
    read.old_time = read.new_time = 0;
    return true;
  }
  read.old_name_length = 0;
  read.level = ParseLevelHeading(fields[1]);
  const auto old_time = ParseTimeText(fields[3]);
  const auto new_time = ParseTimeText(fields[4]);
  if (!read.level || !old_time || !new_time) return false;
  read.old_time = *old_time;
  read.new_time = *new_time;
  return true;
}

std::optional<HistoryLine> HistoryLineParser::Read(std::string_view line) {
  // Made in place where the caller keeps it, and emptied where the line is
  // no entry: a line is read a million times over for a long history.
  std::optional<HistoryLine> result(std::in_place);
  if (!Read(line, *result)) result.reset();
  return result;
}

std::optional<HistoryLine> ReadHistoryLine(std::string_view line) { return HistoryLineParser().Read(line); }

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

Result<> HistoryLines::Open(const std::filesystem::path& file) {
  file_ = file;
  OpenedFile opened = OpenRegularFile(file);
  if (opened.missing) {
    missing_ = true;
    return {};
  }
  if (!opened.ok()) return WriteError{file, opened.why_not};
  fd_ = std::move(opened.fd);
  const auto failure = [&] { return WriteError{file, std::strerror(errno)}; };
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return failure();
  size_ = static_cast<std::uint64_t>(info.st_size);
  std::string head;
  if (!ReadHead(fd_.get(), size_, head)) return failure();
  switch (HeadOf(head, size_)) {
    case Head::kNew:
      head_size_ = size_;  // no lines
      break;
    case Head::kForeign:
      return WriteError{file, kForeignHistoryReason};
    case Head::kOurs:
      head_size_ = head.size();
      break;
  }
  at_ = head_size_;
  buffer_.resize(kLongestHistoryLine);
  return {};
}

void HistoryLines::SeekTo(std::uint64_t offset) {
  at_ = std::max(offset, head_size_);
  begin_ = end_ = 0;
  skipping_ = false;
}

Result<bool> HistoryLines::Refill() {
  if (!fd_.valid() || at_ >= size_) return false;
  // What is left of a line goes in front; a line that fills the buffer
  // without its end is too long to be one.
  const std::size_t kept = end_ - begin_;
  if (kept == buffer_.size()) {
    skipping_ = true;
    begin_ = end_ = 0;
  } else {
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, size_ - at_));
  const ssize_t n = ReadAt(fd_.get(), buffer_.data() + end_, want, at_);
  if (n < 0) return WriteError{file_, std::strerror(errno)};
  if (n == 0) {
    size_ = at_;  // the file got shorter: what it had is read
    return false;
  }
  at_ += static_cast<std::uint64_t>(n);
  end_ += static_cast<std::size_t>(n);
  return true;
}

void HistoryLines::SkipLongLine() {
  const auto* line_end = static_cast<const char*>(std::memchr(buffer_.data() + begin_, '\n', end_ - begin_));
  if (!line_end) {
    begin_ = end_;
    return;
  }
  begin_ = static_cast<std::size_t>(line_end - buffer_.data()) + 1;
  skipping_ = false;
}

Result<std::string_view> HistoryLines::Next(bool run) {
  for (;;) {
    if (skipping_) SkipLongLine();
    if (!skipping_ && begin_ < end_) {
      const char* const from = buffer_.data() + begin_;
      const std::size_t count = end_ - begin_;
      const auto* last =
          static_cast<const char*>(run ? ::memrchr(from, '\n', count) : std::memchr(from, '\n', count));
      if (last) {
        const std::string_view lines(from, static_cast<std::size_t>(last - from) + 1);
        begin_ += lines.size();
        return lines;
      }
    }
    const Result<bool> more = Refill();
    if (!more) return more.why_not();
    if (!*more) return std::string_view();
  }
}

Result<> ReadHistoryChunks(const std::filesystem::path& dir,
                           const std::function<void(std::string_view lines)>& chunk) {
  HistoryLines lines;
  if (Result<> opened = lines.Open(dir / kHistoryFileName); !opened) return opened;
  for (;;) {
    const Result<std::string_view> run = lines.NextRun();
    if (!run) return run.why_not();
    if (run->empty()) return {};
    chunk(*run);
  }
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
