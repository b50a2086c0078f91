// The history file: its lines, its append, and the pending file that carries
// a save's entries across the store file's replace.
#include "book/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "book/script_form.h"
#include "book/store_file.h"
#include "files/cp437.h"

namespace varnatek {
namespace {

constexpr char kPendingFirstLine[] = "varnatek history pending 1\n";
constexpr std::string_view kPendingStoreWord = "store";
constexpr std::size_t kFieldCount = 6;
constexpr char kCutShortEnding[] = "\t(cut short)\n";  // when, level, name, old, new, cause

constexpr std::array<std::string_view, 6> kCauseWords = {"import",  "typed",   "player file",
                                                         "emptied", "renamed", "session"};

// The whole of a file that may grow while it is read (a save appending):
// what is read is what was there, and a line the read cut off is skipped as
// a cut line. False when it is missing (missing set) or cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& text, bool& missing,
                   std::string& why_not) {
  text.clear();
  OpenedFile opened = OpenRegularFile(file);
  missing = opened.missing;
  if (!opened.ok()) {
    why_not = opened.why_not;
    return false;
  }
  struct stat info {};
  if (::fstat(opened.fd.get(), &info) != 0) {
    why_not = std::strerror(errno);
    return false;
  }
  text.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(opened.fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why_not = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return true;
}

void AppendLine(std::string& out, const HistoryEntry& e) {
  out += ScriptWhen(e.when, e.utc_offset);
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

// The pending file: the format's line, then blocks, each a "store" line with
// the checksum of the store file its save wrote, then that save's entries.
struct PendingBlock {
  std::string checksum;
  std::vector<HistoryEntry> entries;
};

std::vector<PendingBlock> ParsePending(std::string_view text) {
  std::vector<PendingBlock> blocks;
  ForEachWholeLine(text, [&](std::string_view line) {
    if (line.starts_with(kPendingStoreWord) && line.size() > kPendingStoreWord.size() &&
        line[kPendingStoreWord.size()] == '\t') {
      blocks.push_back({std::string(line.substr(kPendingStoreWord.size() + 1)), {}});
    } else if (auto entry = ParseHistoryLine(line); entry && !blocks.empty()) {
      blocks.back().entries.push_back(std::move(*entry));
    }
  });
  return blocks;
}

// The blocks that the store file with this checksum carries: up to the last
// one written for it. None when it is none of theirs.
std::size_t CarriedBlocks(const std::vector<PendingBlock>& blocks, const std::string& store_checksum) {
  for (std::size_t i = blocks.size(); i > 0; --i)
    if (blocks[i - 1].checksum == store_checksum) return i;
  return 0;
}

struct PendingRead {
  std::vector<PendingBlock> blocks;
  bool exists = false;
  std::string why_not;
};

PendingRead ReadPending(const std::filesystem::path& dir) {
  PendingRead read;
  std::string text;
  bool missing = false;
  if (!ReadWholeFile(dir / kHistoryPendingFileName, text, missing, read.why_not)) {
    read.exists = !missing;
    return read;
  }
  read.exists = true;
  read.blocks = ParsePending(text);
  return read;
}

std::vector<std::uint8_t> StoreFileOnDisk(const std::filesystem::path& dir) {
  // One byte more than a store file holds, so that a longer file is not
  // taken for the one a pending file was written for.
  return ReadFileBytes(dir / kStoreFileName, kStoreFileSize + 1).bytes;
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

// What the append of lines must write to a file of size bytes whose tail
// is tail (its last bytes, one more than lines where the file has them).
// Lines the file already ends with, from the first one on, are an append
// that was made but not yet known to be made (the pending file was not yet
// removed, or the write was cut short): they are not written again. Only
// such an append ends the file with them, since every entry carries the
// second of its save. A last line without its line end (cut short by a
// crash) is ended with kCutShortEnding, which no entry ends with, so that it
// stays skipped and never merges with what follows.
std::string AppendText(std::string_view tail, std::size_t size, std::string_view lines) {
  if (size == 0) return kHistoryFirstLine + std::string(lines);
  std::size_t made = 0;  // bytes of lines the file ends with, from a line's start
  for (std::size_t start = 0; start < tail.size(); ++start) {
    const bool line_start = start == 0 ? tail.size() == size : tail[start - 1] == '\n';
    const std::size_t length = tail.size() - start;
    if (line_start && length <= lines.size() && lines.substr(0, length) == tail.substr(start)) {
      made = length;
      break;
    }
  }
  std::string text;
  if (made == 0) {
    if (!tail.ends_with('\n')) text = kCutShortEnding;
  } else if (lines[made - 1] != '\n') {
    // Made up to the middle of a line: that line is ended as cut short and
    // written again whole.
    text = kCutShortEnding;
    made = lines.rfind('\n', made - 1) + 1;
  }
  text += lines.substr(made);
  return text;
}

std::optional<WriteError> AppendLines(const std::filesystem::path& dir, std::string_view lines) {
  const std::filesystem::path file = dir / kHistoryFileName;
  auto failure = [&](int error) { return WriteError{file, std::strerror(error)}; };
  if (lines.empty()) return std::nullopt;
  FileDescriptor fd(
      ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd.valid()) return failure(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure(errno);
  if (!S_ISREG(info.st_mode)) return WriteError{file, "not a regular file"};
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  std::string tail(std::min(size, lines.size() + 1), '\0');
  if (::pread(fd.get(), tail.data(), tail.size(), static_cast<off_t>(size - tail.size())) !=
      static_cast<ssize_t>(tail.size()))
    return failure(errno);
  const std::string text = AppendText(tail, size, lines);
  if (text.empty()) return std::nullopt;
  if (!WriteWhole(fd.get(), text) || ::fsync(fd.get()) != 0) return failure(errno);
  if (!fd.Close()) return failure(errno);
  return std::nullopt;
}

std::optional<WriteError> AppendCarried(const std::filesystem::path& dir, const PendingRead& pending,
                                        std::span<const std::uint8_t> store_bytes) {
  const std::size_t carried = CarriedBlocks(pending.blocks, StoreChecksum(store_bytes));
  std::string lines;
  for (std::size_t i = 0; i < carried; ++i) lines += FormatHistoryLines(pending.blocks[i].entries);
  if (auto error = AppendLines(dir, lines)) return error;
  const std::filesystem::path file = dir / kHistoryPendingFileName;
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return WriteError{file, std::strerror(errno)};
  return std::nullopt;
}

}  // namespace

std::string_view CauseWord(ChangeCause cause) { return kCauseWords[static_cast<std::size_t>(cause)]; }

HistoryTime HistoryTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {static_cast<std::int64_t>(now), static_cast<std::int32_t>(local.tm_gmtoff / 60 * 60)};
}

std::optional<HistoryEntry> ParseHistoryLine(std::string_view line) {
  std::array<std::string_view, kFieldCount> fields;
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    if (count == kFieldCount) return std::nullopt;
    fields[count++] =
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != kFieldCount) return std::nullopt;
  HistoryEntry entry;
  const auto when = ParseScriptWhen(fields[0]);
  if (!when) return std::nullopt;
  entry.when = when->when;
  entry.utc_offset = when->utc_offset;
  std::size_t cause = 0;
  while (cause < kCauseWords.size() && kCauseWords[cause] != fields[5]) ++cause;
  if (cause == kCauseWords.size()) return std::nullopt;
  entry.cause = static_cast<ChangeCause>(cause);
  auto name = NameFromScript(fields[2]);
  if (!name) return std::nullopt;
  entry.name = std::move(*name);
  if (entry.cause == ChangeCause::kRenamed) {
    auto old_name = NameFromScript(fields[3]);
    if (!fields[1].empty() || !old_name || fields[4] != fields[2]) return std::nullopt;
    entry.old_name = std::move(*old_name);
    return entry;
  }
  entry.level = ParseLevelHeading(fields[1]);
  const auto old_time = ParseTimeText(fields[3]);
  const auto new_time = ParseTimeText(fields[4]);
  if (!entry.level || !old_time || !new_time) return std::nullopt;
  entry.old_time = *old_time;
  entry.new_time = *new_time;
  return entry;
}

std::vector<HistoryEntry> ParseHistory(std::string_view text) {
  std::vector<HistoryEntry> entries;
  ForEachWholeLine(text, [&](std::string_view line) {
    if (auto entry = ParseHistoryLine(line)) entries.push_back(std::move(*entry));
  });
  return entries;
}

bool ReadHistoryText(const std::filesystem::path& dir, std::string& text, std::string* why_not) {
  bool missing = false;
  std::string why;
  if (ReadWholeFile(dir / kHistoryFileName, text, missing, why) || missing) return true;
  if (why_not) *why_not = why;
  return false;
}

std::vector<HistoryEntry> ReadHistory(const std::filesystem::path& dir, std::string* why_not) {
  std::string text;
  if (!ReadHistoryText(dir, text, why_not)) return {};
  return ParseHistory(text);
}

std::string FormatHistoryLines(std::span<const HistoryEntry> entries) {
  std::string out;
  out.reserve(entries.size() * 72);
  for (const HistoryEntry& e : entries) AppendLine(out, e);
  return out;
}

std::optional<WriteError> AppendHistory(const std::filesystem::path& dir,
                                        std::span<const HistoryEntry> entries) {
  return AppendLines(dir, FormatHistoryLines(entries));
}

std::optional<WriteError> WriteHistoryPending(const std::filesystem::path& dir,
                                              std::span<const HistoryEntry> entries,
                                              std::span<const std::uint8_t> store_bytes) {
  const std::filesystem::path file = dir / kHistoryPendingFileName;
  PendingRead pending = ReadPending(dir);
  if (!pending.why_not.empty()) return WriteError{file, pending.why_not};
  // What an earlier save left pending and the store file on disk carries
  // stays ahead of this save's entries; the rest belongs to a save that
  // never reached the disk.
  pending.blocks.resize(CarriedBlocks(pending.blocks, StoreChecksum(StoreFileOnDisk(dir))));
  if (entries.empty() && pending.blocks.empty()) return std::nullopt;
  std::string text = kPendingFirstLine;
  for (const PendingBlock& block : pending.blocks) {
    text += std::string(kPendingStoreWord) + '\t' + block.checksum + '\n';
    text += FormatHistoryLines(block.entries);
  }
  text += std::string(kPendingStoreWord) + '\t' + StoreChecksum(store_bytes) + '\n';
  text += FormatHistoryLines(entries);
  return ReplaceFile(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<WriteError> CommitHistoryPending(const std::filesystem::path& dir) {
  return RecoverHistoryPending(dir, StoreFileOnDisk(dir));
}

std::optional<WriteError> RecoverHistoryPending(const std::filesystem::path& dir,
                                                std::span<const std::uint8_t> current_store_bytes) {
  const PendingRead pending = ReadPending(dir);
  if (!pending.exists) return std::nullopt;
  if (!pending.why_not.empty()) return WriteError{dir / kHistoryPendingFileName, pending.why_not};
  return AppendCarried(dir, pending, current_store_bytes);
}

BookSave SaveBookWithHistory(const std::filesystem::path& dir, const Book& book,
                             std::span<const HistoryEntry> entries) {
  BookSave save;
  std::optional<WriteError> history_error = WriteHistoryPending(dir, entries, EncodeStoreFile(book));
  save.store = WriteStoreFile(book, dir);
  if (save.store.book_error) return save;
  if (!history_error) history_error = CommitHistoryPending(dir);
  save.history_error = std::move(history_error);
  return save;
}

}  // namespace varnatek
