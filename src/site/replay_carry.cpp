// The carried replay's file: little-endian numbers and counted texts after
// a first line, and a check of every byte before it at the end.
#include "site/replay_carry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "site/compact_history.h"

namespace varnatek {
namespace {

constexpr std::string_view kFirstLine = "varnatek site replay 1\n";
constexpr std::uint64_t kCheckedBytes = 64 * 1024;
constexpr std::uint64_t kLongestText = 4096;
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

std::uint64_t Fnv(std::uint64_t hash, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  void Bytes(const char* bytes, std::size_t count) {
    hash_ = Fnv(hash_, bytes, count);
    buffer_.append(bytes, count);
    if (buffer_.size() >= 1 << 16) Flush();
  }
  void U64(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    Bytes(bytes, 8);
  }
  void I64(std::int64_t value) { U64(static_cast<std::uint64_t>(value)); }
  void U32(std::uint32_t value) {
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    Bytes(bytes, 4);
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Bytes(text.data(), text.size());
  }
  bool End() {
    const std::uint64_t hash = hash_;
    U64(hash);
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && !WriteAllBytes(fd_, buffer_)) ok_ = false;
    buffer_.clear();
  }
  int fd_;
  std::string buffer_;
  std::uint64_t hash_ = kFnvStart;
  bool ok_ = true;
};

class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 8) {
      ok_ = false;
      return;
    }
    end_ = static_cast<std::uint64_t>(info.st_size) - 8;  // the check after the rest
  }
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::uint64_t Left() const { return ok_ ? end_ - at_ : 0; }
  bool Bytes(char* bytes, std::size_t count) {
    if (!ok_ || count > end_ - at_) return ok_ = false;
    for (std::size_t done = 0; done < count;) {
      if (buffered_ == taken_) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer_, end_ - at_));
        const ssize_t n = ::pread(fd_, buffer_, want, static_cast<off_t>(at_));
        if (n <= 0) return ok_ = false;
        buffered_ = static_cast<std::size_t>(n);
        taken_ = 0;
      }
      const std::size_t part = std::min(count - done, buffered_ - taken_);
      std::memcpy(bytes + done, buffer_ + taken_, part);
      taken_ += part;
      done += part;
      at_ += part;
    }
    hash_ = Fnv(hash_, bytes, count);
    return true;
  }
  std::uint64_t U64() {
    unsigned char bytes[8] = {};
    Bytes(reinterpret_cast<char*>(bytes), 8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
  }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  std::uint32_t U32() {
    unsigned char bytes[4] = {};
    Bytes(reinterpret_cast<char*>(bytes), 4);
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // A number from low to high; high where it is out of that range.
  std::int64_t In(std::int64_t value, std::int64_t low, std::int64_t high) {
    if (value < low || value > high) ok_ = false;
    return ok_ ? value : low;
  }
  std::string Text() {
    const std::uint32_t size = U32();
    if (size > kLongestText) ok_ = false;
    std::string text(ok_ ? size : 0, '\0');
    Bytes(text.data(), text.size());
    return text;
  }
  // A count of things each at least least bytes long, as many as the rest
  // of the file can hold.
  std::size_t Count(std::uint64_t least) {
    const std::uint64_t count = U64();
    if (count > Left() / least) ok_ = false;
    return ok_ ? static_cast<std::size_t>(count) : 0;
  }
  // Whether the check at the end is of every byte before it.
  bool End() {
    if (!ok_ || at_ != end_) return false;
    const std::uint64_t hash = hash_;
    end_ += 8;
    return U64() == hash && ok_;
  }

 private:
  int fd_;
  std::uint64_t end_ = 0, at_ = 0;
  char buffer_[1 << 16];
  std::size_t buffered_ = 0, taken_ = 0;
  std::uint64_t hash_ = kFnvStart;
  bool ok_ = true;
};

void WriteMoment(Writer& out, const HistoryMoment& moment) {
  out.I64(moment.when);
  out.I32(moment.utc_offset);
  out.I32(moment.millisecond);
}

// Moments as the history's lines can write them.
HistoryMoment ReadMoment(Reader& in) {
  HistoryMoment moment;
  moment.when = in.In(in.I64(), -62135596800, 253402300799);  // the years 1 to 9999
  moment.utc_offset = static_cast<std::int32_t>(in.In(in.I32(), -86400, 86400));
  moment.millisecond = static_cast<std::int32_t>(in.In(in.I32(), kWholeSecond, 999));
  return moment;
}

void WriteRecord(Writer& out, const LevelRecord& record) {
  out.U32(record.time);
  out.Text(record.holder);
}

LevelRecord ReadRecord(Reader& in) {
  LevelRecord record;
  record.time = in.U32();
  record.holder = in.Text();
  return record;
}

}  // namespace

std::optional<HistoryPart> CheckHistoryPart(const std::filesystem::path& dir, std::uint64_t size) {
  const OpenedFile opened = OpenRegularFile(dir / kHistoryFileName);
  struct stat info {};
  if (!opened.ok() || ::fstat(opened.fd.get(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) < size)
    return std::nullopt;
  HistoryPart part{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), size, 0,
                   0};
  const auto check = [&](std::uint64_t from, std::uint64_t& hash) {
    std::string bytes(static_cast<std::size_t>(std::min(kCheckedBytes, size - from)), '\0');
    if (::pread(opened.fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(from)) !=
        static_cast<ssize_t>(bytes.size()))
      return false;
    hash = Fnv(kFnvStart, bytes.data(), bytes.size());
    return true;
  };
  if (!check(0, part.head) || !check(size - std::min(kCheckedBytes, size), part.tail)) return std::nullopt;
  return part;
}

bool WriteCarriedReplay(int fd, std::string_view program, const HistoryPart& part, const ReplayCarry& carry,
                        const RecordHistory& history) {
  Writer out(fd);
  out.Bytes(kFirstLine.data(), kFirstLine.size());
  out.Text(program);
  out.U64(part.device);
  out.U64(part.inode);
  out.U64(part.size);
  out.U64(part.head);
  out.U64(part.tail);
  for (int row = 0; row < kPlayerCount; ++row) {
    out.Text(carry.book_names[row]);
    for (const std::uint32_t time : carry.book_times[row]) out.U32(time);
  }
  out.U64(carry.names.size());
  for (std::size_t player = 0; player < carry.names.size(); ++player) {
    out.Text(carry.names[player]);
    for (int level = 0; level < kLevelCount; ++level) {
      out.U32(carry.times[level][player]);
      out.I32(carry.set_in[level][player]);
    }
  }
  for (int level = 0; level < kLevelCount; ++level) {
    out.I32(carry.holders[level]);
    WriteRecord(out, carry.records[level]);
  }
  out.U64(carry.addresses.given().size());
  for (const auto& [address, given] : carry.addresses.given()) {
    out.Text(address);
    out.I32(given.player);
    out.Text(given.name);
  }
  out.U64(carry.addresses.current().size());
  for (const auto& [player, address] : carry.addresses.current()) {
    out.I32(player);
    out.Text(address);
  }
  out.U64(carry.saves);
  out.U64(carry.ordered.size());
  for (const auto& [a, b] : carry.ordered)
    out.U32(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8);
  out.U64(carry.unnamed_at_start.size());
  for (const std::uint8_t row : carry.unnamed_at_start) out.U32(row);

  WriteMoment(out, history.first);
  WriteMoment(out, history.last);
  for (int level = 0; level < kLevelCount; ++level) {
    WriteRecord(out, history.start[level]);
    out.I32(history.start_rows[level]);
    out.U64(history.steps[level].size());
    for (const RecordStep& step : history.steps[level]) {
      WriteMoment(out, step.moment);
      WriteRecord(out, step.record);
      WriteRecord(out, step.was);
      out.I32(step.row);
      out.I32(step.was_row);
    }
  }
  for (int row = 0; row < kPlayerCount; ++row) {
    out.U32(history.own_times[row] ? 1 : 0);
    out.U64(history.improvements[row].size());
    for (const Improvement& improvement : history.improvements[row]) {
      WriteMoment(out, improvement.moment);
      out.U32(static_cast<std::uint32_t>(improvement.level));
      out.U32(improvement.old_time);
      out.U32(improvement.new_time);
    }
  }
  return out.End();
}

std::optional<CarriedReplay> ReadCarriedReplay(int fd, std::string_view program) {
  Reader in(fd);
  CarriedReplay read;
  ReplayCarry& carry = read.carry;
  RecordHistory& history = read.history;
  std::string first(kFirstLine.size(), '\0');
  if (!in.Bytes(first.data(), first.size()) || first != kFirstLine || in.Text() != program)
    return std::nullopt;
  read.part.device = in.U64();
  read.part.inode = in.U64();
  read.part.size = in.U64();
  read.part.head = in.U64();
  read.part.tail = in.U64();
  for (int row = 0; row < kPlayerCount; ++row) {
    carry.book_names[row] = in.Text();
    for (std::uint32_t& time : carry.book_times[row]) time = in.U32();
  }
  const std::size_t players = in.Count(4 + kLevelCount * 8);
  if (players < static_cast<std::size_t>(kPlayerCount)) return std::nullopt;
  for (auto& level : carry.times) level.resize(players);
  for (auto& level : carry.set_in) level.resize(players);
  for (std::size_t player = 0; player < players && in.ok(); ++player) {
    carry.names.push_back(in.Text());
    carry.rows.push_back(player < static_cast<std::size_t>(kPlayerCount) ? static_cast<int>(player) : -1);
    for (int level = 0; level < kLevelCount; ++level) {
      carry.times[level][player] = in.U32();
      carry.set_in[level][player] = in.I32();
    }
  }
  for (int level = 0; level < kLevelCount; ++level) {
    carry.holders[level] = static_cast<int>(in.In(in.I32(), -1, static_cast<std::int64_t>(players) - 1));
    carry.records[level] = ReadRecord(in);
    carry.holder_times[level] =
        carry.holders[level] < 0 || !in.ok() ? 0 : carry.times[level][carry.holders[level]];
    // A holder holds a time, and the record is it.
    if (carry.holders[level] >= 0 &&
        (carry.holder_times[level] == 0 || carry.records[level].time != carry.holder_times[level]))
      in.Fail();
  }
  std::unordered_map<std::string, AddressGiver::Given> given;
  for (std::size_t i = in.Count(12); i > 0 && in.ok(); --i) {
    std::string address = in.Text();
    AddressGiver::Given one;
    one.player = static_cast<int>(in.In(in.I32(), 0, static_cast<std::int64_t>(players) - 1));
    one.name = in.Text();
    if (!given.emplace(std::move(address), std::move(one)).second) in.Fail();
  }
  std::unordered_map<int, std::string> current;
  for (std::size_t i = in.Count(8); i > 0 && in.ok(); --i) {
    const int player = static_cast<int>(in.In(in.I32(), 0, static_cast<std::int64_t>(players) - 1));
    std::string address = in.Text();
    // A player's address now is one given to it.
    const auto it = given.find(address);
    if (it == given.end() || it->second.player != player ||
        !current.emplace(player, std::move(address)).second)
      in.Fail();
  }
  carry.addresses.Restore(std::move(given), std::move(current));
  carry.saves = in.U64();
  if (carry.saves > std::uint64_t{1} << 40) in.Fail();
  for (auto& level : carry.set_in)
    for (const int save : level)
      if (save < kSetBeforeHistory ||
          static_cast<std::uint64_t>(static_cast<std::int64_t>(save) + 1) > carry.saves)
        in.Fail();
  for (std::size_t i = in.Count(4); i > 0 && in.ok(); --i) {
    const std::uint32_t pair = in.U32();
    const std::uint32_t a = pair & 0xff, b = pair >> 8;
    if (a >= b || b >= static_cast<std::uint32_t>(kPlayerCount)) in.Fail();
    carry.ordered.emplace_back(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
  }
  for (std::size_t i = in.Count(4); i > 0 && in.ok(); --i)
    carry.unnamed_at_start.push_back(static_cast<std::uint8_t>(in.In(in.U32(), 0, kPlayerCount - 1)));

  history.present = true;
  history.first = ReadMoment(in);
  history.last = ReadMoment(in);
  const auto row = [&in] { return static_cast<int>(in.In(in.I32(), -1, kPlayerCount - 1)); };
  for (int level = 0; level < kLevelCount && in.ok(); ++level) {
    history.start[level] = ReadRecord(in);
    history.start_rows[level] = row();
    for (std::size_t i = in.Count(16 + 16 + 8); i > 0 && in.ok(); --i) {
      RecordStep step;
      step.moment = ReadMoment(in);
      step.record = ReadRecord(in);
      step.was = ReadRecord(in);
      step.row = row();
      step.was_row = row();
      history.steps[level].push_back(std::move(step));
    }
  }
  for (int r = 0; r < kPlayerCount && in.ok(); ++r) {
    history.own_times[r] = in.In(in.U32(), 0, 1) == 1;
    std::vector<Improvement>& improvements = history.improvements[r];
    improvements.resize(in.Count(16 + 12));
    for (Improvement& improvement : improvements) {
      improvement.moment = ReadMoment(in);
      improvement.level = static_cast<int>(in.In(in.U32(), 0, kLevelCount - 1));
      improvement.old_time = in.U32();
      improvement.new_time = in.U32();
    }
  }
  if (!in.End()) return std::nullopt;
  return read;
}

Result<SitePlan> PlanSiteFromHistory(const Book& book, const std::filesystem::path& dir,
                                     const FileDescriptor& carried, std::string_view program,
                                     std::string_view title, int refresh_seconds) {
  auto replayed = std::make_shared<RecordHistory>();
  auto carry = std::make_shared<ReplayCarry>();
  std::uint64_t read_to = 0;
  bool onward = false;
  // A carried replay that claims more than memory holds is no replay to
  // go on from: the whole history is replayed instead.
  std::optional<CarriedReplay> read;
  try {
    if (carried.valid()) read = ReadCarriedReplay(carried.get(), program);
  } catch (const std::bad_alloc&) {
    read.reset();
  }
  if (read && CheckHistoryPart(dir, read->part.size) == read->part) {
    Result<CompactHistory> added = ReadCompactHistory(dir, read->part.size, &read_to);
    if (!added) return added.why_not();
    try {
      onward = ReplayOnward(book, *added, read->carry, read->history);
    } catch (const std::bad_alloc&) {
      onward = false;
    }
    if (onward) {
      *replayed = std::move(read->history);
      *carry = std::move(read->carry);
    }
  }
  if (!onward) {
    // The entries are let go once replayed: the pages need only what the
    // replay keeps of them.
    Result<CompactHistory> history = ReadCompactHistory(dir, 0, &read_to);
    if (!history) return history.why_not();
    *replayed = ReplayHistory(book, *history, carry.get());
  }
  SitePlan plan = PlanReplayedSite(book, *replayed, title, refresh_seconds);
  plan.make = [make = std::move(plan.make), replayed](std::size_t i) { return make(i); };
  if (const std::optional<HistoryPart> part = CheckHistoryPart(dir, read_to); part && replayed->present)
    plan.carry = [replayed, carry, part = *part, program = std::string(program)](int fd) {
      return WriteCarriedReplay(fd, program, part, *carry, *replayed);
    };
  return plan;
}

}  // namespace varnatek
