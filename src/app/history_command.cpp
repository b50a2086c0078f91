// varnatek history: its options, usage and help, and its runner: the history
// file's entries, filtered and written in the one form for scripts.
#include "app/history_command.h"

#include <string.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "app/book_opener.h"
#include "book/history.h"
#include "book/script_form.h"

namespace varnatek {
namespace {

constexpr std::string_view kHistoryUsage =
    "Usage: varnatek history [--player NAME] [--level N] [--since DATE] [--format text|csv|json] "
    "[BOOK_DIR]\n";
constexpr std::string_view kHistoryHelp =
    "\n"
    "Prints the history of the book in BOOK_DIR (by default the current\n"
    "directory), varnatek.log, oldest first: for each time a save changed, when,\n"
    "the level, the player's name, the old time and the new one, and what made\n"
    "the change (import, record: a record row lowered to another player's time,\n"
    "typed, player file, emptied, renamed, session). It takes no lock and writes\n"
    "no file.\n"
    "\n"
    "  --player NAME        the entries of that name (old names included)\n"
    "  --level N            the entries of level N (1 to 90)\n"
    "  --since DATE         the entries from that local day YYYY-MM-DD on\n"
    "  --format text|csv|json  columns for a person (default), CSV or JSON as\n"
    "                       varnatek export writes them\n"
    "  -h, --help           show this text\n"
    "\n"
    "Exit status: 0 done (also when nothing matched); 1 a write failed, and its\n"
    "line says which (standard output); 2 not done (an argument, no book, a\n"
    "history that cannot be read).\n";
enum HistoryOptionCode : int {
  kPlayerCode = kFirstLongCode,
  kLevelCode,
  kSinceCode,
  kFormatCode,
};

// The first second of a local day "YYYY-MM-DD"; nullopt for anything else.
std::optional<std::int64_t> LocalDayStart(std::string_view text) {
  const std::optional<ScriptDate> date = ParseScriptDate(text);
  if (!date) return std::nullopt;
  std::tm day{};
  day.tm_year = date->year - 1900;
  day.tm_mon = date->month - 1;
  day.tm_mday = date->day;
  day.tm_isdst = -1;
  const std::time_t start = std::mktime(&day);
  if (start == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(start);
}

// The whole line an entry was read from, without its '\n'.
std::string_view WholeLine(const HistoryLine& e) {
  const char* end = e.cause_text.data() + e.cause_text.size();
  return {e.when_text.data(), static_cast<std::size_t>(end - e.when_text.data())};
}

// What --player, --level and --since ask for, against a line read in place.
// The name is compared in the file's own text (its one script form), so no
// line's name is made.
struct Filter {
  std::optional<std::string> name_text;  // the name's script form
  std::optional<int> level;
  std::optional<std::int64_t> since;
  bool Passes(const HistoryLine& e) const {
    if (name_text && e.name_text != *name_text &&
        !(e.cause == ChangeCause::kRenamed && e.old_text == *name_text))
      return false;
    if (level && e.level != level) return false;
    return !since || e.moment.when >= *since;
  }
};

// The entry's line, from where its moment starts: a line the moment puts
// before --since is passed over before the rest of it is read.
bool BeforeSince(std::string_view line, const Filter& filter, HistoryLineParser& parser) {
  if (!filter.since) return false;
  const std::optional<ScriptMoment> moment = parser.Moment(line.substr(0, line.find('\t')));
  return moment && moment->when < *filter.since;
}

// Calls take for every entry of whole lines that passes the filter. The raw
// lines are filtered first, the way grep finds them: with a name or a level,
// only the lines that hold its text are read as entries; with --since, a
// line whose moment is earlier goes before its other fields are read.
template <typename Take>
void FilteredEntries(std::string_view text, const Filter& filter, std::string_view needle,
                     HistoryLineParser& parser, Take take) {
  HistoryLine entry;
  auto line = [&](std::string_view line) {
    if (BeforeSince(line, filter, parser)) return;
    if (parser.Read(line, entry) && filter.Passes(entry)) take(entry);
  };
  if (needle.empty()) {
    std::size_t start = 0;
    for (const char* end; (end = static_cast<const char*>(
                               std::memchr(text.data() + start, '\n', text.size() - start))) != nullptr;) {
      const std::size_t at = static_cast<std::size_t>(end - text.data());
      line(text.substr(start, at - start));
      start = at + 1;
    }
    return;
  }
  for (std::size_t from = 0; from < text.size();) {
    const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    if (!hit) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    const std::size_t newline = text.rfind('\n', at);
    const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;  // a last line cut short
    line(text.substr(start, end - start));
    from = end + 1;
  }
}

// The output as it is made, in one buffer written out whenever a good part
// of it is there. A row is put straight into the buffer: Room gives the
// place for one of at most count bytes, and Put its end.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out), buffer_(kSize) {}
  char* Room(std::size_t count) {
    if (kSize - used_ < count) Flush();
    return buffer_.data() + used_;
  }
  void Put(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void Append(std::string_view text) { Put(Copy(Room(text.size()), text)); }
  bool Finish() {
    Flush();
    return ok_ && std::fflush(out_) == 0;
  }
  static char* Copy(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

 private:
  // Far more than a row (an entry's line is a few hundred bytes at most),
  // and far less than a history.
  static constexpr std::size_t kSize = 1 << 20;
  void Flush() {
    if (ok_ && used_ > 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_) ok_ = false;
    used_ = 0;
  }
  std::FILE* out_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// The most bytes a row of any form takes for an entry line of size bytes:
// a JSON string escapes a byte in six at most, and the rest is fixed.
constexpr std::size_t RowRoom(std::size_t line_size) { return JsonStringRoom(line_size) + 256; }

// The text for a person: a heading and one row per entry in aligned
// columns; a rename shows the old and the new name where a time entry shows
// its times. Names are counted in glyphs, one per byte of the book. Every
// field is the line's own text, which is the one its writer makes.
class TextForm {
 public:
  // A row's fields and their widths in glyphs, as the rows are held.
  struct Row {
    std::string_view fields[5];  // when, level, name, old, new
    std::size_t glyphs[5];
    bool rename;
    std::string_view cause;
  };
  static Row RowOf(const HistoryLine& e) {
    const bool rename = !e.level;
    return {{e.when_text, e.level_text, e.name_text, e.old_text, e.new_text},
            {e.when_text.size(), e.level_text.size(), e.name_length,
             rename ? e.old_name_length : e.old_text.size(), rename ? e.name_length : e.new_text.size()},
            rename,
            e.cause_text};
  }
  void Measure(const Row& row) {
    for (std::size_t i = 0; i < 5; ++i) widths_[i] = std::max(widths_[i], row.glyphs[i]);
    ++count_;
  }
  std::size_t count() const { return count_; }
  void Heading(Output& out) const {
    Write(out, {{"When", "Level", "Player", "Old", "New"}, {4, 5, 6, 3, 3}, true, "Cause"});
  }
  // A row into out. Where held, the row's fields are in a buffer with
  // kShortField bytes to spare after each, and a short one is copied as a
  // whole run of that many.
  void Write(Output& out, const Row& r, bool held = false) const {
    std::size_t room = r.cause.size() + 1 + kBlanks.size() + kShortField;
    for (std::size_t i = 0; i < 5; ++i) room += r.fields[i].size() + widths_[i] + 2;
    char* at = out.Room(room);
    const auto copy = [&](std::string_view field) {
      if (held && field.size() <= kShortField)
        std::memcpy(at, field.data(), kShortField);
      else
        std::memcpy(at, field.data(), field.size());
      at += field.size();
    };
    // The level and a time entry's times stand to the right; the rest, and
    // a rename's names, to the left.
    const bool right[5] = {false, true, false, !r.rename, !r.rename};
    for (std::size_t i = 0; i < 5; ++i) {
      const std::size_t blanks = widths_[i] - r.glyphs[i];
      if (right[i]) at = Blanks(at, blanks);
      copy(r.fields[i]);
      if (!right[i]) at = Blanks(at, blanks);
      at = Blanks(at, 2);
    }
    copy(r.cause);
    *at++ = '\n';
    out.Put(at);
  }
  static constexpr std::size_t kShortField = 32;

 private:
  // Blanks are put down a whole run of kBlanks at a time, past what is
  // counted: no field of an entry is wider than a moment's 29 bytes.
  static constexpr std::string_view kBlanks = "                                ";
  static char* Blanks(char* at, std::size_t count) {
    if (count > kBlanks.size()) [[unlikely]]
      std::memset(at, ' ', count);
    else
      std::memcpy(at, kBlanks.data(), kBlanks.size());
    return at + count;
  }
  std::size_t widths_[5] = {4, 5, 6, 3, 3};
  std::size_t count_ = 0;
};

// The rows the text form writes, held while the first rows' widths wait for
// the last ones: in memory up to kHeldInMemory, then in a temporary file,
// so that the history is read once and the memory stays bounded however
// many rows pass. Where no temporary file can be made, they stay in memory.
// A row is held in half its line or less, so that it is written out again
// without being split or counted a second time, and little is written to
// the temporary file and read back: a byte for what the row is (a rename,
// a moment to the millisecond, one in the hour and offset of the row before
// it), its cause and its level, the sizes and glyphs of its name and times
// (no field of an entry is longer than 255 bytes), then its moment (only
// the minutes on, where it is in the hour before) and those three fields.
// The cause and the level are the one text of each, made again from them.
class HeldRows {
 public:
  HeldRows() = default;
  HeldRows(const HeldRows&) = delete;
  HeldRows& operator=(const HeldRows&) = delete;
  ~HeldRows() {
    if (file_) std::fclose(file_);
  }

  void Add(const HistoryLine& e, const TextForm::Row& row) {
    const std::string_view when = e.when_text;
    const bool exact = when.size() == kExactWhen;
    const bool same_hour =
        when.size() == when_size_ && std::memcmp(when.data(), when_, kHourText) == 0 &&
        std::memcmp(when.data() + when.size() - kZoneText, when_ + when_size_ - kZoneText, kZoneText) == 0;
    const std::string_view moment =
        same_hour ? when.substr(kHourText, when.size() - kHourText - kZoneText) : when;
    const std::size_t size =
        kHeader + moment.size() + e.name_text.size() + e.old_text.size() + e.new_text.size();
    if (capacity_ < used_ + size) Grow(used_ + size);
    char* at = held_.get() + used_;
    used_ += size;
    *at++ =
        static_cast<char>((row.rename ? kRename : 0) | (exact ? kExact : 0) | (same_hour ? kSameHour : 0));
    *at++ = static_cast<char>(e.cause);
    *at++ = static_cast<char>(e.level.value_or(0));
    for (std::size_t i = 2; i < 5; ++i) {
      *at++ = static_cast<char>(row.fields[i].size());
      *at++ = static_cast<char>(row.glyphs[i]);
    }
    at = Output::Copy(at, moment);
    at = Output::Copy(at, e.name_text);
    at = Output::Copy(at, e.old_text);
    Output::Copy(at, e.new_text);
    if (!same_hour) {
      std::memcpy(when_, when.data(), when.size());
      when_size_ = when.size();
    }
    if (used_ >= kHeldInMemory && Spill()) used_ = 0;
  }

  // Calls each with every row held, in order. False when the temporary
  // file cannot be read back.
  template <typename Each>
  bool ForEach(Each each) {
    Texts texts;
    if (!file_) {
      EachRow(std::string_view(held_.get(), used_), texts, each);
      return true;
    }
    if (!Spill() || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
    used_ = 0;
    // The buffer the rows were held in reads them back.
    char* const chunk = held_.get();
    std::size_t kept = 0;
    for (std::size_t n; (n = std::fread(chunk + kept, 1, capacity_ - kept, file_)) > 0;) {
      const std::size_t whole = EachRow(std::string_view(chunk, kept + n), texts, each);
      kept = kept + n - whole;
      std::memmove(chunk, chunk + whole, kept);
    }
    return std::ferror(file_) == 0;
  }

 private:
  static constexpr std::size_t kHeldInMemory = 1 << 22;
  static constexpr std::size_t kHeader = 9;
  // More than any row: a byte for each field's size.
  static constexpr std::size_t kRowRoom = kHeader + 4 * 255;
  static constexpr std::size_t kExactWhen = 29;                // a moment to the millisecond; else 25 bytes
  static constexpr std::size_t kHourText = 13, kZoneText = 6;  // "2026-12-22T18", "+01:00"
  static constexpr char kRename = 1, kExact = 2, kSameHour = 4;

  // The texts a row is made again from: its moment, and every level's and
  // cause's text, each with TextForm::kShortField bytes to spare after it.
  struct Texts {
    Texts() {
      for (int slot = 0; slot < kLevelCount; ++slot) {
        const std::string text = ScriptLevel(slot);
        levels[slot] = Text{};
        std::memcpy(levels[slot].bytes, text.data(), text.size());
        levels[slot].size = text.size();
      }
      for (std::size_t i = 0; i < std::size(causes); ++i) {
        const std::string_view word = CauseWord(static_cast<ChangeCause>(i));
        std::memcpy(causes[i].bytes, word.data(), word.size());
        causes[i].size = word.size();
      }
    }
    struct Text {
      char bytes[16 + TextForm::kShortField] = {};
      std::size_t size = 0;
      std::string_view view() const { return {bytes, size}; }
    };
    Text levels[kLevelCount];
    Text causes[static_cast<std::size_t>(ChangeCause::kRecord) + 1];
    char when[kExactWhen + TextForm::kShortField] = {};
  };

  // Calls each with every whole row of text; the bytes they take.
  template <typename Each>
  static std::size_t EachRow(std::string_view text, Texts& texts, Each& each) {
    const auto byte = [](char c) { return static_cast<std::size_t>(static_cast<unsigned char>(c)); };
    std::size_t at = 0;
    while (text.size() - at >= kHeader) {
      const char* header = text.data() + at;
      const std::size_t flags = byte(header[0]);
      const std::size_t when_size = flags & kExact ? kExactWhen : kExactWhen - 4;
      const std::size_t moment_size = flags & kSameHour ? when_size - kHourText - kZoneText : when_size;
      const std::size_t size = kHeader + moment_size + byte(header[3]) + byte(header[5]) + byte(header[7]);
      if (text.size() - at < size) break;
      const char* field = header + kHeader;
      if (flags & kSameHour) {
        std::memcpy(texts.when + kHourText, field, moment_size);
      } else {
        std::memcpy(texts.when, field, moment_size);
      }
      field += moment_size;
      TextForm::Row row;
      row.rename = (flags & kRename) != 0;
      row.fields[0] = std::string_view(texts.when, when_size);
      row.fields[1] = texts.levels[byte(header[2])].view().substr(0, row.rename ? 0 : std::string_view::npos);
      row.glyphs[0] = row.fields[0].size();
      row.glyphs[1] = row.fields[1].size();
      for (std::size_t i = 2; i < 5; ++i) {
        row.fields[i] = std::string_view(field, byte(header[2 * i - 1]));
        row.glyphs[i] = byte(header[2 * i]);
        field += row.fields[i].size();
      }
      row.cause = texts.causes[byte(header[1])].view();
      each(row);
      at += size;
    }
    return at;
  }

  // The rows in memory written to the end of the temporary file.
  bool Spill() {
    if (!file_ && !failed_) file_ = std::tmpfile();
    if (!file_) {
      failed_ = true;
      return false;
    }
    return std::fwrite(held_.get(), 1, used_, file_) == used_;
  }

  // Room for at least count bytes, the held ones kept, and the bytes to
  // spare that a short field is copied out with; never filled in before the
  // rows are put there.
  void Grow(std::size_t count) {
    const std::size_t capacity = std::max({count, 2 * capacity_, kHeldInMemory + kRowRoom});
    auto grown = std::make_unique_for_overwrite<char[]>(capacity + TextForm::kShortField);
    if (used_ > 0) std::memcpy(grown.get(), held_.get(), used_);
    held_ = std::move(grown);
    capacity_ = capacity;
  }

  // The rows held in memory, the first used_ bytes of capacity_.
  std::unique_ptr<char[]> held_;
  std::size_t capacity_ = 0, used_ = 0;
  // The moment of the last row held whole.
  char when_[kExactWhen] = {};
  std::size_t when_size_ = 0;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

constexpr char kCsvHeading[] = "when,level,name,old_name,old_time,new_time,cause\r\n";

// A time in hundredths as the CSV and JSON forms write it.
char* PutHundredths(char* at, std::uint32_t time) { return std::to_chars(at, at + 16, time).ptr; }

void CsvRow(Output& out, const HistoryLine& e) {
  const bool rename = !e.level;
  char* at = out.Room(RowRoom(WholeLine(e).size()));
  at = PutCsvField(at, e.when_text);
  *at++ = ',';
  if (!rename) at = PutCsvField(at, e.level_text);
  *at++ = ',';
  at = PutCsvField(at, e.name_text);
  *at++ = ',';
  if (rename) at = PutCsvField(at, e.old_text);
  *at++ = ',';
  if (!rename && e.old_time != 0) at = PutHundredths(at, e.old_time);
  *at++ = ',';
  if (!rename && e.new_time != 0) at = PutHundredths(at, e.new_time);
  *at++ = ',';
  at = PutCsvField(at, e.cause_text);
  *at++ = '\r';
  *at++ = '\n';
  out.Put(at);
}

// One document, keys in a fixed order, one entry a line.
void JsonRow(Output& out, const HistoryLine& e, bool first) {
  const bool rename = !e.level;
  char* at = out.Room(RowRoom(WholeLine(e).size()));
  const auto text = [&](std::string_view part) { at = Output::Copy(at, part); };
  const auto time = [&](std::uint32_t t) {
    if (rename || t == 0)
      text("null");
    else
      at = PutHundredths(at, t);
  };
  text(first ? "\n  {\"when\": " : ",\n  {\"when\": ");
  at = PutJsonString(at, e.when_text);
  text(", \"level\": ");
  if (!rename)
    at = PutJsonString(at, e.level_text);
  else
    text("null");
  text(", \"name\": ");
  at = PutJsonString(at, e.name_text);
  text(", \"old_name\": ");
  if (rename)
    at = PutJsonString(at, e.old_text);
  else
    text("null");
  text(", \"old_time\": ");
  time(e.old_time);
  text(", \"new_time\": ");
  time(e.new_time);
  text(", \"cause\": ");
  at = PutJsonString(at, e.cause_text);
  *at++ = '}';
  out.Put(at);
}

}  // namespace

Parsed<HistoryCommand> ParseHistoryArguments(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"player", true, kPlayerCode},
                                            {"level", true, kLevelCode},
                                            {"since", true, kSinceCode},
                                            {"format", true, kFormatCode},
                                            {"help", false, kHelpCode}};
  HistoryCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (code == kPlayerCode) command.player = value;
    if (code == kLevelCode) {
      command.level = ParseScriptLevel(value);
      if (!command.level) return BadValue("--level", kLevelWants, value, kHistoryUsage);
    }
    if (code == kSinceCode) {
      if (!ParseScriptDate(value)) return BadValue("--since", "a date YYYY-MM-DD", value, kHistoryUsage);
      command.since = value;
    }
    if (code == kFormatCode) {
      if (value == "text")
        command.format = HistoryCommand::Format::kText;
      else if (value == "csv")
        command.format = HistoryCommand::Format::kCsv;
      else if (value == "json")
        command.format = HistoryCommand::Format::kJson;
      else
        return BadValue("--format", "text, csv or json", value, kHistoryUsage);
    }
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kHistoryUsage, kHistoryHelp, take, operands))
    return std::visit([](auto& outcome) -> Parsed<HistoryCommand> { return outcome; }, *done);
  if (ParseFailure failure = TakeOperands(operands, kHistoryUsage, {&command.book_dir})) return *failure;
  return command;
}

int RunHistory(const HistoryCommand& command, const OpenedBook& opened, const Streams& streams) {
  std::FILE* const err = streams.err;
  Filter filter;
  filter.level = command.level;
  if (command.since) {
    filter.since = LocalDayStart(*command.since);
    if (!filter.since) {
      PrintError(err, "--since \"" + *command.since + "\" is not a date YYYY-MM-DD");
      return kNotDoneStatus;
    }
  }
  // The text the raw lines are searched for: the name's own, or the
  // level's between its tabs.
  std::string needle;
  if (command.player) {
    // A name the book cannot hold is in no entry.
    if (!NameFromScript(*command.player)) return kDoneStatus;
    filter.name_text = *command.player;
    needle = *command.player;
  } else if (command.level) {
    needle = '\t' + ScriptLevel(*command.level) + '\t';
  }
  Output output(streams.out);
  // The history is read once, as a stream; what one line cannot be read
  // stops the command before anything is written.
  HistoryLineParser parser;
  const auto pass = [&](const auto& take) {
    return ReadHistoryChunks(
        opened.dir, [&](std::string_view lines) { FilteredEntries(lines, filter, needle, parser, take); });
  };
  Result<> read;
  switch (command.format) {
    case HistoryCommand::Format::kText: {
      TextForm form;
      HeldRows held;
      read = pass([&](const HistoryLine& e) {
        const TextForm::Row row = TextForm::RowOf(e);
        form.Measure(row);
        held.Add(e, row);
      });
      if (!read || form.count() == 0) break;
      form.Heading(output);
      if (!held.ForEach([&](const TextForm::Row& row) { form.Write(output, row, true); })) {
        PrintError(
            err, std::string("cannot read back the rows kept in a temporary file: ") + std::strerror(errno));
        return kNotDoneStatus;
      }
      break;
    }
    case HistoryCommand::Format::kCsv:
      output.Append(kCsvHeading);
      read = pass([&](const HistoryLine& e) { CsvRow(output, e); });
      break;
    case HistoryCommand::Format::kJson: {
      output.Append("{\"version\": 1, \"entries\": [");
      bool first = true;
      read = pass([&](const HistoryLine& e) {
        JsonRow(output, e, first);
        first = false;
      });
      output.Append(first ? "]}\n" : "\n]}\n");
      break;
    }
  }
  if (!read) {
    PrintError(err, ReadRefusalText(read.why_not().file, read.why_not().reason));
    return kNotDoneStatus;
  }
  if (!output.Finish()) return OutputFailed(streams);
  return kDoneStatus;
}

}  // namespace varnatek
