// Reading the history compactly.
#include "site/compact_history.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "book/script_form.h"
#include "site/page_threads.h"

namespace varnatek {

std::uint32_t NameTable::Number(std::string_view name) {
  if (const auto it = numbers_.find(name); it != numbers_.end()) return it->second;
  const auto number = static_cast<std::uint32_t>(names_.size());
  names_.emplace_back(name);
  numbers_.emplace(names_.back(), number);
  return number;
}

void CompactHistory::Add(const HistoryLine& line) {
  CompactEntry entry;
  entry.SetWhen(line.moment.when);
  entry.utc_offset = line.moment.utc_offset;
  entry.millisecond = static_cast<std::int16_t>(line.moment.millisecond);
  entry.cause = line.cause;
  entry.name = names.Number(*NameFromScript(line.name_text));
  if (line.cause == ChangeCause::kRenamed) {
    entry.old_time = names.Number(*NameFromScript(line.old_text));
  } else {
    entry.level = line.level && *line.level >= 0 && *line.level < kLevelCount
                      ? static_cast<std::int8_t>(*line.level)
                      : kOtherLevel;
    entry.old_time = line.old_time;
    entry.new_time = line.new_time;
  }
  entries.push_back(entry);
}

void CompactHistory::Add(const HistoryEntry& from) {
  CompactEntry entry;
  entry.SetWhen(from.when);
  entry.utc_offset = from.utc_offset;
  entry.millisecond = static_cast<std::int16_t>(from.millisecond);
  entry.cause = from.cause;
  entry.name = names.Number(from.name);
  if (!from.level) {
    entry.old_time = names.Number(from.old_name);
  } else {
    entry.level = *from.level >= 0 && *from.level < kLevelCount ? static_cast<std::int8_t>(*from.level)
                                                                 : kOtherLevel;
    entry.old_time = from.old_time;
    entry.new_time = from.new_time;
  }
  entries.push_back(entry);
}

CompactHistory Compact(std::span<const HistoryEntry> entries) {
  CompactHistory history;
  for (const HistoryEntry& entry : entries) history.Add(entry);
  return history;
}

namespace {

// The entries of a run of whole lines, with names of their own.
CompactHistory ParseLines(std::string_view lines) {
  CompactHistory part;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    if (const std::optional<HistoryLine> line = ReadHistoryLine(lines.substr(0, end))) part.Add(*line);
    lines.remove_prefix(end + 1);
  }
  return part;
}

// The entries of a part after those there are, its names taken into the
// history's.
void Append(CompactHistory& history, const CompactHistory& part) {
  std::vector<std::uint32_t> number(part.names.size());
  for (std::uint32_t i = 0; i < number.size(); ++i) number[i] = history.names.Number(part.names.Name(i));
  for (std::size_t i = 0; i < part.entries.size(); ++i) {
    CompactEntry entry = part.entries[i];
    entry.name = number[entry.name];
    if (entry.level == kRenameLevel) entry.old_time = number[entry.old_time];
    history.entries.push_back(entry);
  }
}

// The runs of lines the file is read in, parsed on a few threads at once
// and taken in file order, only a few held at a time.
class PartsInOrder {
 public:
  PartsInOrder(CompactHistory& history, unsigned threads) : history_(history), most_(2 * threads) {
    KeepOneHeap();
    // Where no more threads can be started (memory for their stacks), the
    // ones there are parse; where none is, the calling thread does.
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~PartsInOrder() { Stop(); }

  void Add(std::string_view lines) {
    if (threads_.empty()) {
      Append(history_, ParseLines(lines));
      return;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      TakeDone(lock);
      if (failure_) std::rethrow_exception(failure_);
      if (jobs_.size() - taken_ < most_) break;
      changed_.wait(lock);
    }
    jobs_.push_back({std::string(lines), std::nullopt});
    changed_.notify_all();
  }
  // Every part taken, once all are parsed.
  void Finish() {
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        TakeDone(lock);
        if (failure_ || taken_ == jobs_.size()) break;
        changed_.wait(lock);
      }
    }
    Stop();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct Job {
    std::string lines;
    std::optional<CompactHistory> part;
  };

  // Takes the parts parsed, in order, up to the first not done.
  void TakeDone(std::unique_lock<std::mutex>& lock) {
    while (taken_ < jobs_.size() && jobs_[taken_].part) {
      CompactHistory part = std::move(*jobs_[taken_].part);
      jobs_[taken_].part.reset();
      ++taken_;
      lock.unlock();
      Append(history_, part);
      lock.lock();
    }
  }
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || failure_ || next_ < jobs_.size(); });
      if (stopping_ || failure_) return;
      const std::size_t i = next_++;
      std::string lines = std::move(jobs_[i].lines);
      lock.unlock();
      try {
        CompactHistory part = ParseLines(lines);
        std::string().swap(lines);
        lock.lock();
        jobs_[i].part = std::move(part);
      } catch (...) {
        lock.lock();
        if (!failure_) failure_ = std::current_exception();
      }
      changed_.notify_all();
    }
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }

  CompactHistory& history_;
  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;  // every run, in file order; a deque, as the threads hold places in it
  std::size_t next_ = 0;   // the first run no thread has begun
  std::size_t taken_ = 0;  // the runs taken into the history
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace

Result<CompactHistory> ReadCompactHistory(const std::filesystem::path& dir, std::uint64_t from,
                                          std::uint64_t* read_to) {
  CompactHistory history;
  if (read_to != nullptr) *read_to = from;
  HistoryLines lines;
  if (Result<> opened = lines.Open(dir / kHistoryFileName); !opened) return opened.why_not();
  if (from > 0) lines.SeekTo(from);
  // Each run of lines to take, and after it where the next line begins.
  const auto read = [&](const auto& take) -> Result<> {
    for (;;) {
      const Result<std::string_view> run = lines.NextRun();
      if (!run) return run.why_not();
      if (run->empty()) return {};
      take(*run);
      if (read_to != nullptr) *read_to = lines.Offset();
    }
  };
  const unsigned threads = PageThreadCount();
  Result<> done;
  if (threads < 2) {
    done = read([&](std::string_view run) { Append(history, ParseLines(run)); });
  } else {
    PartsInOrder parts(history, threads);
    done = read([&](std::string_view run) { parts.Add(run); });
    parts.Finish();
  }
  if (!done) return done.why_not();
  return history;
}

}  // namespace varnatek
