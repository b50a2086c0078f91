// The statistics import: the preamble, then 54 sections, each a header and
// the time lines that follow it up to the first line that is not one.
#include "exchange/stats_import.h"

#include <algorithm>
#include <array>
#include <string>

#include "files/c_text.h"
#include "files/dos_text.h"
#include "files/file_io.h"

namespace varnatek {
namespace {

// The bytes that end a name: white space and the NUL that ends a line's text.
bool EndsWord(char c) { return c == '\0' || IsCSpace(c); }

// A two-character time field as a signed number: leading white space, an
// optional sign, then digits up to the first character that is not one.
std::int32_t FieldValue(char first, char second) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The game writes two digits: the quick way for the common case.
  if (digit(first) && digit(second)) return (first - '0') * 10 + (second - '0');
  if (digit(first)) return first - '0';
  if (IsCSpace(first) || first == '+') return digit(second) ? second - '0' : 0;
  if (first == '-') return digit(second) ? '0' - second : 0;
  return 0;
}

// The better of a stored and an imported time: the stored one stays only when
// it is a time and strictly faster. An imported 0 therefore empties the slot.
void MergeTime(std::uint32_t& slot, std::uint32_t imported) {
  if (slot != 0 && slot < imported) return;
  slot = imported;
}

// The rows of the book by name, for finding every row that a time line names
// without comparing the line with all 100 names: a hash table of chains, in
// which rows of the same name share a chain. A name is held as its bytes
// padded with zeros to 16, so that comparing two is comparing two words each;
// no name holds a NUL, so the padding cannot make two names alike. Names do
// not change while a file is imported, so the index is built once.
class NameIndex {
 public:
  explicit NameIndex(const Book& book) {
    heads_.fill(kNone);
    for (int p = kPlayerCount - 1; p >= 0; --p) {
      const Key key = KeyOf(NameText(book.PlayerNames[p]));
      auto& head = heads_[Bucket(key)];
      entries_[p] = {key, p, head};
      head = static_cast<std::int16_t>(p);
    }
  }

  template <typename Visit>
  void ForEachRow(std::string_view name, Visit visit) const {
    // No name field holds more than 15 characters.
    if (name.size() > kNameMaxLength) return;
    const Key key = KeyOf(name);
    for (std::int16_t e = heads_[Bucket(key)]; e != kNone; e = entries_[e].next)
      if (entries_[e].key == key) visit(entries_[e].row);
  }

 private:
  static constexpr std::int16_t kNone = -1;
  static constexpr int kBucketBits = 10;  // about one name in ten shares its chain

  struct Key {
    std::uint64_t low = 0, high = 0;
    std::size_t size = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Entry {
    Key key;
    int row = 0;
    std::int16_t next = kNone;
  };

  // name has at most 15 characters.
  static Key KeyOf(std::string_view name) {
    Key key;
    const std::size_t low_size = std::min<std::size_t>(name.size(), 8);
    for (std::size_t i = 0; i < low_size; ++i)
      key.low |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    for (std::size_t i = low_size; i < name.size(); ++i)
      key.high |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i - 8));
    key.size = name.size();
    return key;
  }

  static std::size_t Bucket(const Key& key) {
    const std::uint64_t mixed = (key.low ^ (key.high * 0x9E3779B97F4A7C15u) ^ key.size) * 0xFF51AFD7ED558CCDu;
    return static_cast<std::size_t>(mixed >> (64 - kBucketBits));
  }

  std::array<std::int16_t, std::size_t{1} << kBucketBits> heads_;
  std::array<Entry, kPlayerCount> entries_;
};

void MergeTimeLine(Book& book, const NameIndex& names, int slot, const TimeLine& line) {
  names.ForEachRow(line.name, [&](int p) { MergeTime(book.TimeTable[p][slot], line.time); });
}

}  // namespace

bool IsLevelHeader(std::string_view line) {
  line = CText(line);
  return FirstWord(line).starts_with("Level");
}

// The line ends at its first NUL, as the C string functions see it. The scan
// stops there without a search for it first: a NUL is neither white space nor
// ':', it ends the name, and a field that would take it is cut short.
std::optional<TimeLine> ParseTimeLine(std::string_view line) {
  const char* at = line.data();
  const char* const end = at + line.size();
  while (at < end && IsCSpace(*at)) ++at;
  // Minutes, seconds and hundredths: two characters each, taken as they stand,
  // with a ':' after the first two.
  std::uint32_t fields[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != ':') return std::nullopt;
      ++at;
    }
    if (end - at < 2 || at[0] == '\0' || at[1] == '\0') return std::nullopt;
    // 32-bit arithmetic that wraps, as the game's own figures are not checked.
    fields[i] = static_cast<std::uint32_t>(FieldValue(at[0], at[1]));
    at += 2;
  }
  while (at < end && IsCSpace(*at)) ++at;
  const char* const name = at;
  while (at < end && !EndsWord(*at)) ++at;
  if (at == name) return std::nullopt;
  return TimeLine{fields[2] + 100u * fields[1] + 6000u * fields[0],
                  std::string_view(name, static_cast<std::size_t>(at - name))};
}

std::filesystem::path StatisticsFile(const std::filesystem::path& dir) {
  return dir / ".." / kStatisticsFileName;
}

StatisticsRead ImportStatistics(Book& book, const std::filesystem::path& file,
                                const std::function<void()>& poll) {
  StatisticsRead read;
  const OpenedFile opened = OpenRegularFile(file);
  if (!opened.ok()) {
    read.missing = opened.missing;
    read.why_not = opened.missing ? "no such file" : opened.why_not;
    return read;
  }
  read.opened = true;

  const NameIndex names(book);
  DosLineReader reader(opened.fd.get(), poll);
  std::string_view line;
  for (int i = 0; i < kStatisticsPreambleLines; ++i) {
    if (!reader.ReadLineView(line)) return read;
    if (line.ends_with('\n')) read.has_line_ends = true;
  }
  for (int slot = 0; slot < kInternalLevelCount; ++slot) {
    do {
      if (!reader.ReadLineView(line)) return read;
    } while (!IsLevelHeader(line));
    ++read.sections;
    // The first line that is not a time line ends the section and is used up,
    // so a header right after the time lines is not seen as one.
    while (true) {
      if (!reader.ReadLineView(line)) return read;
      const auto time_line = ParseTimeLine(line);
      if (!time_line) break;
      MergeTimeLine(book, names, slot, *time_line);
    }
  }
  return read;
}

}  // namespace varnatek
