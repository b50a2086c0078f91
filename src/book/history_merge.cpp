// The history's merge on three streams of lines.
#include "book/history_merge.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <tuple>

#include "book/script_form.h"
#include "files/file_io.h"

namespace varnatek {
namespace {

constexpr std::size_t kReadSize = 1 << 16;
// A line longer than this is no entry, and is passed over as the reader does.
constexpr std::size_t kLongestLine = 1 << 20;
// What is gathered before it is handed to write.
constexpr std::size_t kWriteRun = 1 << 16;

// The whole lines of one history file after its first line, each with its
// '\n'; a last line cut short is none.
class LineStream {
 public:
  // False, with why, where the file cannot be read or is not a history.
  bool Open(const std::filesystem::path& file, std::string& why) {
    OpenedFile opened = OpenRegularFile(file);
    if (!opened.ok()) {
      why = "cannot read " + file.string() + ": " + (opened.missing ? std::strerror(ENOENT) : opened.why_not);
      return false;
    }
    fd_ = std::move(opened.fd);
    buffer_.resize(kReadSize);
    const std::string_view first = kHistoryFirstLine;
    std::string head;
    while (head.size() < first.size()) {
      char c = 0;
      if (!Get(c)) break;
      head += c;
    }
    if (failed_) {
      why = "cannot read " + file.string() + ": " + std::strerror(errno);
      return false;
    }
    if (!LooksLikeHistory(head)) {
      why = file.string() + ": " + kForeignHistoryReason;
      return false;
    }
    file_ = file;
    return true;
  }

  // The next line into line(); false at the end (or a failed read: failed).
  bool Next() {
    line_.clear();
    bool skipping = false;
    for (char c = 0; Get(c);) {
      if (!skipping) line_ += c;
      if (c == '\n') {
        if (!skipping) return true;
        skipping = false;
        continue;
      }
      if (line_.size() > kLongestLine) {
        skipping = true;
        line_.clear();
      }
    }
    line_.clear();
    return false;
  }

  const std::string& line() const { return line_; }
  bool failed() const { return failed_; }
  std::string Failure() const { return "cannot read " + file_.string() + ": " + std::strerror(error_); }

 private:
  bool Get(char& c) {
    if (at_ == end_) {
      if (done_) return false;
      ssize_t n;
      do n = ::read(fd_.get(), buffer_.data(), buffer_.size());
      while (n < 0 && errno == EINTR);
      if (n <= 0) {
        done_ = true;
        if (n < 0) failed_ = true, error_ = errno;
        return false;
      }
      at_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    c = buffer_[at_++];
    return true;
  }

  FileDescriptor fd_;
  std::filesystem::path file_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
  bool done_ = false, failed_ = false;
  int error_ = 0;
  std::string line_;
};

// The lines a side holds beside the common ones: the side read against its
// own reading of the common history, each common line passed over where it
// comes next.
class AddedLines {
 public:
  bool Open(const std::optional<std::filesystem::path>& base, const std::filesystem::path& side,
            std::string& why) {
    if (!side_.Open(side, why)) return false;
    if (base) {
      if (!base_.Open(*base, why)) return false;
      base_left_ = base_.Next();
    }
    return true;
  }

  // Two-way: the common beginning is already read from both; line is this
  // side's first line past it, if any.
  void StartWith(bool has_line) { pushed_back_ = has_line; }

  bool Next() {
    for (;;) {
      if (pushed_back_) {
        pushed_back_ = false;
      } else if (!side_.Next()) {
        return false;
      }
      if (base_left_ && side_.line() == base_.line()) {
        base_left_ = base_.Next();
        continue;
      }
      return true;
    }
  }

  const std::string& line() const { return side_.line(); }
  LineStream& side() { return side_; }
  // Once the side is read to its end: whether every common line was met.
  bool HeldBase() const { return !base_left_; }
  bool failed() const { return side_.failed() || base_.failed(); }
  std::string Failure() const { return side_.failed() ? side_.Failure() : base_.Failure(); }

 private:
  LineStream side_;
  LineStream base_;
  bool base_left_ = false;
  bool pushed_back_ = false;
};

// The moment of a line, as an instant; a line whose first field is no
// moment sorts before every one that has one.
std::int64_t MomentOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  const auto moment = ParseScriptWhen(line.substr(0, tab));
  return moment ? moment->when : LLONG_MIN;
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

void KeepRename(const std::string& line, std::vector<HistoryEntry>& renames) {
  if (line.find("\trenamed\n") == std::string::npos) return;
  if (auto entry = ParseHistoryLine(std::string_view(line).substr(0, line.size() - 1));
      entry && entry->cause == ChangeCause::kRenamed)
    renames.push_back(std::move(*entry));
}

// The sides' added lines merged, each side's order kept.
bool MergeAdded(AddedLines& ours, AddedLines& theirs, Output& out, HistoryMerge& merge) {
  bool o = ours.Next();
  bool t = theirs.Next();
  while (o || t) {
    if (o && t && ours.line() == theirs.line()) {
      KeepRename(ours.line(), merge.ours_renames);
      KeepRename(theirs.line(), merge.theirs_renames);
      if (!out.Put(ours.line())) return false;
      o = ours.Next();
      t = theirs.Next();
      continue;
    }
    const bool ours_first =
        !t || (o && std::make_tuple(MomentOf(ours.line()), std::string_view(ours.line())) <
                        std::make_tuple(MomentOf(theirs.line()), std::string_view(theirs.line())));
    AddedLines& side = ours_first ? ours : theirs;
    KeepRename(side.line(), ours_first ? merge.ours_renames : merge.theirs_renames);
    if (!out.Put(side.line())) return false;
    (ours_first ? o : t) = side.Next();
  }
  return true;
}

HistoryMerge NotDone(HistoryMerge::Outcome outcome, std::string why) {
  HistoryMerge merge;
  merge.outcome = outcome;
  merge.why = std::move(why);
  return merge;
}

}  // namespace

bool LooksLikeHistory(std::string_view first_bytes) {
  const std::string_view line = kHistoryFirstLine;
  return first_bytes.size() < line.size() ? line.starts_with(first_bytes) : first_bytes.starts_with(line);
}

HistoryMerge MergeHistoryFiles(const std::optional<std::filesystem::path>& base,
                               const std::filesystem::path& ours, const std::filesystem::path& theirs,
                               const std::function<bool(std::string_view lines)>& write) {
  using Outcome = HistoryMerge::Outcome;
  HistoryMerge merge;
  std::string why;
  AddedLines ours_added, theirs_added;
  LineStream common;
  if (!ours_added.Open(base, ours, why) || !theirs_added.Open(base, theirs, why) ||
      (base && !common.Open(*base, why)))
    return NotDone(Outcome::kNotDone, why);
  Output out(write);
  if (!out.Put(kHistoryFirstLine)) return NotDone(Outcome::kNotDone, "the merged history was not written");
  bool written = true;
  if (base) {
    while (written && common.Next()) written = out.Put(common.line());
    if (common.failed()) return NotDone(Outcome::kNotDone, common.Failure());
  } else {
    // The longest common beginning stands for the common history.
    LineStream& o = ours_added.side();
    LineStream& t = theirs_added.side();
    bool has_o = o.Next(), has_t = t.Next();
    while (written && has_o && has_t && o.line() == t.line()) {
      written = out.Put(o.line());
      has_o = o.Next();
      has_t = t.Next();
    }
    ours_added.StartWith(has_o);
    theirs_added.StartWith(has_t);
  }
  written = written && MergeAdded(ours_added, theirs_added, out, merge) && out.Flush();
  if (ours_added.failed()) return NotDone(Outcome::kNotDone, ours_added.Failure());
  if (theirs_added.failed()) return NotDone(Outcome::kNotDone, theirs_added.Failure());
  if (!written) return NotDone(Outcome::kNotDone, "the merged history was not written");
  if (!ours_added.HeldBase())
    return NotDone(Outcome::kConflict, "ours does not hold the common history's lines: it was rewritten");
  if (!theirs_added.HeldBase())
    return NotDone(Outcome::kConflict, "theirs does not hold the common history's lines: it was rewritten");
  return merge;
}

}  // namespace varnatek
