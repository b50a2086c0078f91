// The history's merge on three streams of lines.
#include "book/history_merge.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <tuple>

#include "book/script_form.h"
#include "files/file_io.h"

namespace varnatek {
namespace {

// What is gathered before it is handed to write.
constexpr std::size_t kWriteRun = 1 << 16;
// What the common beginnings are compared and copied in.
constexpr std::size_t kCompareBlock = 1 << 20;

// The whole lines of one history file after its first line, each with its
// '\n', as every reader of the history reads them (HistoryLines), and the
// failures told as the merge tells them.
class LineStream {
 public:
  // False, with why, where the file cannot be read or is not a history.
  bool Open(const std::filesystem::path& file, std::string& why) {
    file_ = file;
    const Result<> opened = lines_.Open(file);
    if (opened && !lines_.missing()) return true;
    if (!opened && opened.why_not().reason == kForeignHistoryReason)
      why = file.string() + ": " + kForeignHistoryReason;
    else
      why =
          "cannot read " + file.string() + ": " + (opened ? std::strerror(ENOENT) : opened.why_not().reason);
    return false;
  }

  // The next line into line(); false at the end (or a failed read: failed).
  bool Next() {
    Result<std::string_view> line = lines_.NextLine();
    if (!line) {
      failure_ = line.why_not().reason;
      line_ = {};
      return false;
    }
    line_ = *line;
    return !line_.empty();
  }

  // Goes on reading from offset bytes into the file (never its first line).
  void SeekTo(std::uint64_t offset) { lines_.SeekTo(offset); }

  // The line read last, until the next.
  std::string_view line() const { return line_; }
  bool failed() const { return failure_.has_value(); }
  std::string Failure() const { return "cannot read " + file_.string() + ": " + failure_.value_or(""); }

 private:
  std::filesystem::path file_;
  HistoryLines lines_;
  std::string_view line_;
  std::optional<std::string> failure_;
};

std::uint64_t LineHash(std::string_view line) { return std::hash<std::string_view>{}(line); }

// The common lines as hashes in their order and sorted, each used up at
// most once by a side: twelve bytes a line, whatever the lines hold. A side
// holds the common lines when it uses up every one; where it holds them
// matters not, since a merge puts the common lines first and may so move a
// side's own.
class CommonLines {
 public:
  // How far one side has used the common lines up.
  struct Progress {
    std::vector<bool> used;
    std::size_t left = 0;
    std::size_t next = 0;  // the first line, in the common order, that may be unused
  };

  void Add(std::string_view line) { in_order_.push_back(LineHash(line)); }
  // The lines' places sorted by hash, and a directory by the hashes' top
  // bits, so that a look-up searches a few neighbours.
  void Seal() {
    by_hash_.resize(in_order_.size());
    for (std::size_t i = 0; i < in_order_.size(); ++i) by_hash_[i] = static_cast<std::uint32_t>(i);
    std::sort(by_hash_.begin(), by_hash_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return in_order_[a] < in_order_[b]; });
    directory_.assign((std::size_t{1} << kDirectoryBits) + 1, 0);
    for (const std::uint64_t hash : in_order_) ++directory_[Bucket(hash) + 1];
    for (std::size_t i = 1; i < directory_.size(); ++i) directory_[i] += directory_[i - 1];
  }
  Progress Start() const { return {std::vector<bool>(in_order_.size(), false), in_order_.size(), 0}; }

  // Uses up one common line equal to line: false where none is left. A side
  // mostly holds the common lines in their order: the next one unused is
  // tried first, and only then the hashes.
  bool Use(std::string_view line, Progress& progress) const {
    const std::uint64_t hash = LineHash(line);
    while (progress.next < progress.used.size() && progress.used[progress.next]) ++progress.next;
    if (progress.next < progress.used.size() && in_order_[progress.next] == hash)
      return Take(progress.next, progress);
    if (directory_.empty()) return false;
    const auto first = by_hash_.begin() + directory_[Bucket(hash)];
    const auto last = by_hash_.begin() + directory_[Bucket(hash) + 1];
    auto at = std::lower_bound(first, last, hash,
                               [&](std::uint32_t i, std::uint64_t h) { return in_order_[i] < h; });
    for (; at != last && in_order_[*at] == hash; ++at)
      if (!progress.used[*at]) return Take(*at, progress);
    return false;
  }

 private:
  static constexpr int kDirectoryBits = 16;
  static std::size_t Bucket(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kDirectoryBits));
  }
  static bool Take(std::size_t i, Progress& progress) {
    progress.used[i] = true;
    --progress.left;
    return true;
  }

  std::vector<std::uint64_t> in_order_;
  std::vector<std::uint32_t> by_hash_;
  std::vector<std::uint32_t> directory_;
};

// The lines a side added: with common lines, every line but those it uses
// up; where it begins with the common history word for word, every line
// past it.
class AddedLines {
 public:
  bool Open(const std::filesystem::path& side, std::string& why) {
    file_ = side;
    return side_.Open(side, why);
  }
  bool Reopen(std::string& why) {
    side_ = LineStream();
    if (!side_.Open(file_, why)) return false;
    if (start_ > 0) side_.SeekTo(start_);
    return true;
  }
  // The side's lines from this byte on are all its own: the bytes before are
  // the common ones, word for word.
  void StartAt(std::uint64_t offset) {
    start_ = offset;
    common_ = nullptr;
  }
  // Uses the common lines up afresh from the start of the side.
  void UseCommon(const CommonLines* common) {
    common_ = common;
    progress_ = common->Start();
  }
  bool HeldCommon() const { return !common_ || progress_.left == 0; }

  bool Next() {
    while (side_.Next()) {
      if (common_ && common_->Use(side_.line(), progress_)) continue;
      return true;
    }
    return false;
  }

  std::string_view line() const { return side_.line(); }
  LineStream& side() { return side_; }
  bool failed() const { return side_.failed(); }
  std::string Failure() const { return side_.Failure(); }

 private:
  std::filesystem::path file_;
  LineStream side_;
  const CommonLines* common_ = nullptr;
  CommonLines::Progress progress_;
  std::uint64_t start_ = 0;
};

// The files' common beginning, word for word: how many bytes of a begin b
// as well, and of those, how many end with the last whole line; a's size.
struct CommonBeginning {
  std::uint64_t bytes = 0;
  std::uint64_t whole_lines = 0;
  std::uint64_t a_size = 0;
  bool ok = false;
};

CommonBeginning CompareBeginnings(const std::filesystem::path& a, const std::filesystem::path& b) {
  CommonBeginning common;
  FileDescriptor fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC)), fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!fa.valid() || !fb.valid() || ::fstat(fa.get(), &info) != 0) return common;
  common.a_size = static_cast<std::uint64_t>(info.st_size);
  std::vector<char> ba(kCompareBlock), bb(kCompareBlock);
  const auto read_all = [](int fd, char* to, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(fd, to + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  };
  while (true) {
    const std::size_t na = read_all(fa.get(), ba.data(), ba.size());
    const std::size_t nb = read_all(fb.get(), bb.data(), bb.size());
    const std::size_t n = std::min(na, nb);
    const auto differ = std::mismatch(ba.begin(), ba.begin() + static_cast<std::ptrdiff_t>(n), bb.begin());
    const std::size_t same = static_cast<std::size_t>(differ.first - ba.begin());
    const auto* line_end = static_cast<const char*>(::memrchr(ba.data(), '\n', same));
    if (line_end) common.whole_lines = common.bytes + static_cast<std::uint64_t>(line_end - ba.data()) + 1;
    common.bytes += same;
    if (same < n || na != nb || na < ba.size()) break;
  }
  common.ok = true;
  return common;
}

// Writes the first count bytes of file as they are.
bool CopyBeginning(const std::filesystem::path& file, std::uint64_t count,
                   const std::function<bool(std::string_view)>& write) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  std::vector<char> block(kCompareBlock);
  while (fd.valid() && count > 0) {
    const ssize_t n = ::read(fd.get(), block.data(), std::min<std::uint64_t>(block.size(), count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!write({block.data(), static_cast<std::size_t>(n)})) return false;
    count -= static_cast<std::uint64_t>(n);
  }
  return fd.valid();
}

// The hashes of the lines a side added, sorted, each marked once written:
// a line that both sides added (each took it from a third copy) is written
// once, where the first of the two comes to it.
class AddedSet {
 public:
  void AddHash(std::uint64_t hash) { hashes_.push_back(hash); }
  void Seal() {
    std::sort(hashes_.begin(), hashes_.end());
    written_.assign(hashes_.size(), false);
  }
  bool Holds(std::string_view line) const {
    return std::binary_search(hashes_.begin(), hashes_.end(), LineHash(line));
  }
  // Marks line written; false where it was already.
  bool MarkWritten(std::string_view line) {
    const auto at = std::lower_bound(hashes_.begin(), hashes_.end(), LineHash(line));
    if (at == hashes_.end() || *at != LineHash(line)) return true;
    const std::size_t i = static_cast<std::size_t>(at - hashes_.begin());
    if (written_[i]) return false;
    written_[i] = true;
    return true;
  }

 private:
  std::vector<std::uint64_t> hashes_;
  std::vector<bool> written_;
};

// The moment of a line, as an instant to the millisecond; a line whose first field is no
// moment sorts before every one that has one.
std::int64_t MomentOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  const auto moment = ParseScriptWhen(line.substr(0, tab));
  return moment ? MomentMilliseconds(moment->when, moment->millisecond) : LLONG_MIN;
}

// The result, in runs for write.
class Output {
 public:
  explicit Output(const std::function<bool(std::string_view)>& write) : write_(write) {}
  bool Put(std::string_view line) {
    run_ += line;
    return run_.size() < kWriteRun || Flush();
  }
  bool Flush() {
    const bool ok = run_.empty() || write_(run_);
    run_.clear();
    return ok;
  }

 private:
  const std::function<bool(std::string_view)>& write_;
  std::string run_;
};

void KeepRename(std::string_view line, std::vector<HistoryEntry>& renames) {
  if (line.find("\trenamed\n") == std::string_view::npos) return;
  if (auto entry = ParseHistoryLine(line.substr(0, line.size() - 1));
      entry && entry->cause == ChangeCause::kRenamed)
    renames.push_back(std::move(*entry));
}

// The sides' added lines merged, each side's order kept. shared holds the
// lines both sides added; each is written once.
bool MergeAdded(AddedLines& ours, AddedLines& theirs, AddedSet& shared, Output& out, HistoryMerge& merge) {
  const auto next = [&](AddedLines& side) {
    while (side.Next())
      if (!shared.Holds(side.line()) || shared.MarkWritten(side.line())) return true;
    return false;
  };
  bool o = next(ours);
  bool t = next(theirs);
  while (o || t) {
    const bool ours_first = !t || (o && std::make_tuple(MomentOf(ours.line()), ours.line()) <=
                                            std::make_tuple(MomentOf(theirs.line()), theirs.line()));
    AddedLines& side = ours_first ? ours : theirs;
    KeepRename(side.line(), ours_first ? merge.ours_renames : merge.theirs_renames);
    if (!out.Put(side.line())) return false;
    (ours_first ? o : t) = next(side);
  }
  return true;
}

// Reads a side through once: whether it holds the common lines, and the
// hashes of what it added.
bool ReadAdded(AddedLines& side, std::vector<std::uint64_t>& added) {
  while (side.Next()) added.push_back(LineHash(side.line()));
  return side.HeldCommon();
}

HistoryMerge NotDone(HistoryMerge::Outcome outcome, std::string why) {
  HistoryMerge merge;
  merge.outcome = outcome;
  merge.why = std::move(why);
  return merge;
}

}  // namespace

HistoryMerge MergeHistoryFiles(const std::optional<std::filesystem::path>& base,
                               const std::filesystem::path& ours, const std::filesystem::path& theirs,
                               const std::function<bool(std::string_view lines)>& write) {
  using Outcome = HistoryMerge::Outcome;
  HistoryMerge merge;
  std::string why;
  AddedLines ours_added, theirs_added;
  LineStream common_stream;
  if (!ours_added.Open(ours, why) || !theirs_added.Open(theirs, why) ||
      (base && !common_stream.Open(*base, why)))
    return NotDone(Outcome::kNotDone, why);
  const std::size_t head_size = std::string_view(kHistoryFirstLine).size();

  // The common lines. Where both sides begin with them word for word (a
  // history that only grew since), they are copied as they stand and only
  // what follows is read as lines; otherwise they are found line by line.
  std::optional<std::filesystem::path> copy_from;
  std::uint64_t copied = 0;
  CommonLines common;
  bool by_lines = false;
  if (base) {
    const CommonBeginning o = CompareBeginnings(*base, ours);
    const CommonBeginning t = CompareBeginnings(*base, theirs);
    if (!o.ok || !t.ok)
      return NotDone(Outcome::kNotDone, "cannot read " + base->string() + ": " + std::strerror(errno));
    if (o.bytes == o.a_size && t.bytes == t.a_size && o.whole_lines == o.a_size) {
      copy_from = base;
      copied = o.a_size;
      ours_added.StartAt(copied);
      theirs_added.StartAt(copied);
    } else {
      by_lines = true;
      while (common_stream.Next()) common.Add(common_stream.line());
      if (common_stream.failed()) return NotDone(Outcome::kNotDone, common_stream.Failure());
      common.Seal();
      ours_added.UseCommon(&common);
      theirs_added.UseCommon(&common);
    }
  } else {
    // The longest common beginning of whole lines stands for the common
    // history.
    const CommonBeginning c = CompareBeginnings(ours, theirs);
    if (!c.ok)
      return NotDone(Outcome::kNotDone, "cannot read " + ours.string() + ": " + std::strerror(errno));
    if (c.whole_lines >= head_size) {
      copy_from = ours;
      copied = c.whole_lines;
    }
    ours_added.StartAt(copied);
    theirs_added.StartAt(copied);
  }

  // First reading of the sides: whether each holds the common lines, and
  // the lines that both added.
  if (!ours_added.Reopen(why) || !theirs_added.Reopen(why)) return NotDone(Outcome::kNotDone, why);
  std::vector<std::uint64_t> ours_hashes, theirs_hashes;
  const bool ours_holds = ReadAdded(ours_added, ours_hashes);
  const bool theirs_holds = ReadAdded(theirs_added, theirs_hashes);
  if (ours_added.failed()) return NotDone(Outcome::kNotDone, ours_added.Failure());
  if (theirs_added.failed()) return NotDone(Outcome::kNotDone, theirs_added.Failure());
  if (!ours_holds)
    return NotDone(Outcome::kConflict, "ours does not hold the common history's lines: it was rewritten");
  if (!theirs_holds)
    return NotDone(Outcome::kConflict, "theirs does not hold the common history's lines: it was rewritten");
  AddedSet shared;
  std::sort(theirs_hashes.begin(), theirs_hashes.end());
  for (const std::uint64_t hash : ours_hashes)
    if (std::binary_search(theirs_hashes.begin(), theirs_hashes.end(), hash)) shared.AddHash(hash);
  shared.Seal();
  std::vector<std::uint64_t>().swap(ours_hashes);
  std::vector<std::uint64_t>().swap(theirs_hashes);

  // Second reading: the common lines, then the added ones merged.
  Output out(write);
  bool written = true;
  if (copy_from && copied > 0) {
    written = out.Flush() && CopyBeginning(*copy_from, copied, write);
  } else {
    written = out.Put(kHistoryFirstLine);
    if (by_lines) {
      common_stream = LineStream();
      if (!common_stream.Open(*base, why)) return NotDone(Outcome::kNotDone, why);
      while (written && common_stream.Next()) written = out.Put(common_stream.line());
      if (common_stream.failed()) return NotDone(Outcome::kNotDone, common_stream.Failure());
    }
  }
  if (!ours_added.Reopen(why) || !theirs_added.Reopen(why)) return NotDone(Outcome::kNotDone, why);
  // Each side uses the common lines up anew, in the same order as before.
  if (by_lines) {
    ours_added.UseCommon(&common);
    theirs_added.UseCommon(&common);
  }
  written = written && MergeAdded(ours_added, theirs_added, shared, out, merge) && out.Flush();
  if (ours_added.failed()) return NotDone(Outcome::kNotDone, ours_added.Failure());
  if (theirs_added.failed()) return NotDone(Outcome::kNotDone, theirs_added.Failure());
  if (!written) return NotDone(Outcome::kNotDone, "the merged history was not written");
  return merge;
}

}  // namespace varnatek
