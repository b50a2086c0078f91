// varnatek history: its options, usage and help, and its runner: the history
// file's entries, filtered and written in the one form for scripts.
#include "app/history_command.h"

#include <string.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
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
bool BeforeSince(std::string_view line, const Filter& filter) {
  if (!filter.since) return false;
  const std::optional<ScriptMoment> moment = ParseScriptWhen(line.substr(0, line.find('\t')));
  return moment && moment->when < *filter.since;
}

// Calls take for every entry of whole lines that passes the filter. The raw
// lines are filtered first, the way grep finds them: with a name or a level,
// only the lines that hold its text are read as entries; with --since, a
// line whose moment is earlier goes before its other fields are read.
template <typename Take>
void FilteredEntries(std::string_view text, const Filter& filter, std::string_view needle, Take take) {
  auto line = [&](std::string_view line) {
    if (BeforeSince(line, filter)) return;
    if (auto entry = ReadHistoryLine(line); entry && filter.Passes(*entry)) take(*entry);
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

void Pad(std::string& out, std::string_view text, std::size_t glyphs, std::size_t width, bool right) {
  const std::size_t blanks = width > glyphs ? width - glyphs : 0;
  if (right) out.append(blanks, ' ');
  out += text;
  if (!right) out.append(blanks, ' ');
}

// The text for a person: a heading and one row per entry in aligned
// columns; a rename shows the old and the new name where a time entry shows
// its times. Names are counted in glyphs, one per byte of the book. Every
// field is the line's own text, which is the one its writer makes.
class TextForm {
 public:
  void Measure(const HistoryLine& e) {
    const Row row = RowOf(e);
    widths_[0] = std::max(widths_[0], row.when.size());
    widths_[1] = std::max(widths_[1], row.level.size());
    widths_[2] = std::max(widths_[2], row.name_glyphs);
    widths_[3] = std::max(widths_[3], row.old_glyphs);
    widths_[4] = std::max(widths_[4], row.new_glyphs);
    ++count_;
  }
  std::size_t count() const { return count_; }
  void Heading(std::string& out) const {
    Line(out, {"When", "Level", "Player", "Old", "New", 6, 3, 3, true, "Cause"});
  }
  // A row of a line read and measured before: its fields are split again,
  // and its names counted in glyphs, without reading them a second time.
  void WriteMeasured(std::string& out, std::string_view line) const {
    std::string_view fields[6];
    std::size_t count = 0, start = 0;
    for (std::size_t i = 0; i < line.size() && count < 5; ++i)
      if (line[i] == '\t') {
        fields[count++] = line.substr(start, i - start);
        start = i + 1;
      }
    fields[count] = line.substr(start);
    const bool rename = fields[1].empty();
    const std::size_t name_glyphs = Glyphs(fields[2]);
    Line(out, {fields[0], fields[1], fields[2], fields[3], fields[4], name_glyphs,
               rename ? Glyphs(fields[3]) : fields[3].size(), rename ? name_glyphs : fields[4].size(), rename,
               fields[5]});
  }

 private:
  struct Row {
    std::string_view when, level, name, old_value, new_value;
    std::size_t name_glyphs, old_glyphs, new_glyphs;
    bool rename;
    std::string_view cause;
  };
  // The characters of a UTF-8 text: its bytes but the continuing ones.
  static std::size_t Glyphs(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
  static Row RowOf(const HistoryLine& e) {
    const bool rename = !e.level;
    return {e.when_text,
            e.level_text,
            e.name_text,
            e.old_text,
            e.new_text,
            e.name_length,
            rename ? e.old_name_length : e.old_text.size(),
            rename ? e.name_length : e.new_text.size(),
            rename,
            e.cause_text};
  }
  void Line(std::string& out, const Row& r) const {
    const bool right = !r.rename;
    Pad(out, r.when, r.when.size(), widths_[0], false);
    out += "  ";
    Pad(out, r.level, r.level.size(), widths_[1], true);
    out += "  ";
    Pad(out, r.name, r.name_glyphs, widths_[2], false);
    out += "  ";
    Pad(out, r.old_value, r.old_glyphs, widths_[3], right);
    out += "  ";
    Pad(out, r.new_value, r.new_glyphs, widths_[4], right);
    out += "  ";
    out += r.cause;
    out += '\n';
  }
  std::size_t widths_[5] = {4, 5, 6, 3, 3};
  std::size_t count_ = 0;
};

// The lines the text form writes, held while the first rows' widths wait
// for the last ones: in memory up to kHeldInMemory, then in a temporary
// file, so that the history is read once and the memory stays bounded
// however many rows pass. Where no temporary file can be made, they stay in
// memory.
class HeldLines {
 public:
  HeldLines() = default;
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;
  ~HeldLines() {
    if (file_) std::fclose(file_);
  }

  void Add(std::string_view line) {
    held_ += line;
    held_ += '\n';
    if (held_.size() >= kHeldInMemory && Spill()) held_.clear();
  }

  // Calls each with every line held, in order. False when the temporary
  // file cannot be read back.
  template <typename Each>
  bool ForEach(Each each) {
    if (file_) {
      if (!Spill() || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
      held_.clear();
      std::string chunk(kHeldInMemory, '\0');
      std::size_t kept = 0;
      for (std::size_t n; (n = std::fread(chunk.data() + kept, 1, chunk.size() - kept, file_)) > 0;) {
        const std::string_view run(chunk.data(), kept + n);
        const std::size_t whole = run.rfind('\n') + 1;  // no held line is longer than a chunk
        EachLine(run.substr(0, whole), each);
        kept = run.size() - whole;
        std::memmove(chunk.data(), chunk.data() + whole, kept);
      }
      return std::ferror(file_) == 0;
    }
    EachLine(held_, each);
    return true;
  }

 private:
  static constexpr std::size_t kHeldInMemory = 1 << 22;

  template <typename Each>
  static void EachLine(std::string_view text, Each& each) {
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
      each(text.substr(start, end - start));
  }

  // The lines in memory written to the end of the temporary file.
  bool Spill() {
    if (!file_ && !failed_) file_ = std::tmpfile();
    if (!file_) {
      failed_ = true;
      return false;
    }
    return std::fwrite(held_.data(), 1, held_.size(), file_) == held_.size();
  }

  std::string held_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

constexpr char kCsvHeading[] = "when,level,name,old_name,old_time,new_time,cause\r\n";

// A time in hundredths as the CSV and JSON forms write it, nothing for none.
void AppendHundredths(std::string& out, std::uint32_t time) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, time);
  out.append(digits, end);
}

void CsvRow(std::string& out, const HistoryLine& e) {
  const bool rename = !e.level;
  AppendCsvField(out, e.when_text);
  out += ',';
  if (!rename) AppendCsvField(out, e.level_text);
  out += ',';
  AppendCsvField(out, e.name_text);
  out += ',';
  if (rename) AppendCsvField(out, e.old_text);
  out += ',';
  if (!rename && e.old_time != 0) AppendHundredths(out, e.old_time);
  out += ',';
  if (!rename && e.new_time != 0) AppendHundredths(out, e.new_time);
  out += ',';
  AppendCsvField(out, e.cause_text);
  out += "\r\n";
}

// One document, keys in a fixed order, one entry a line.
void JsonRow(std::string& out, const HistoryLine& e, bool first) {
  const auto time = [&](std::uint32_t t) {
    if (t == 0)
      out += "null";
    else
      AppendHundredths(out, t);
  };
  const bool rename = !e.level;
  out += first ? "\n  {\"when\": " : ",\n  {\"when\": ";
  AppendJsonString(out, e.when_text);
  out += ", \"level\": ";
  if (!rename)
    AppendJsonString(out, e.level_text);
  else
    out += "null";
  out += ", \"name\": ";
  AppendJsonString(out, e.name_text);
  out += ", \"old_name\": ";
  if (rename)
    AppendJsonString(out, e.old_text);
  else
    out += "null";
  out += ", \"old_time\": ";
  if (rename)
    out += "null";
  else
    time(e.old_time);
  out += ", \"new_time\": ";
  if (rename)
    out += "null";
  else
    time(e.new_time);
  out += ", \"cause\": ";
  AppendJsonString(out, e.cause_text);
  out += '}';
}

// The output as it is made: written out whenever a good part of it is there.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {}
  std::string& text() { return text_; }
  void Pass() {
    if (text_.size() >= kPassSize) Flush();
  }
  bool Finish() {
    Flush();
    return ok_ && std::fflush(out_) == 0;
  }

 private:
  static constexpr std::size_t kPassSize = 1 << 16;
  void Flush() {
    if (ok_ && std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size()) ok_ = false;
    text_.clear();
  }
  std::FILE* out_;
  std::string text_;
  bool ok_ = true;
};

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
  std::string why_not;
  // The history is read once, as a stream; what one line cannot be read
  // stops the command before anything is written.
  const auto pass = [&](const auto& take) {
    return ReadHistoryChunks(
        opened.dir,
        [&](std::string_view lines) {
          FilteredEntries(lines, filter, needle, take);
          output.Pass();
        },
        why_not);
  };
  bool read = true;
  switch (command.format) {
    case HistoryCommand::Format::kText: {
      TextForm form;
      HeldLines held;
      read = pass([&](const HistoryLine& e) {
        form.Measure(e);
        held.Add(WholeLine(e));
      });
      if (!read || form.count() == 0) break;
      form.Heading(output.text());
      if (!held.ForEach([&](std::string_view line) {
            form.WriteMeasured(output.text(), line);
            output.Pass();
          })) {
        PrintError(err, std::string("cannot read back the rows kept in a temporary file: ") + std::strerror(errno));
        return kNotDoneStatus;
      }
      break;
    }
    case HistoryCommand::Format::kCsv:
      output.text() = kCsvHeading;
      read = pass([&](const HistoryLine& e) { CsvRow(output.text(), e); });
      break;
    case HistoryCommand::Format::kJson: {
      output.text() = "{\"version\": 1, \"entries\": [";
      bool first = true;
      read = pass([&](const HistoryLine& e) {
        JsonRow(output.text(), e, first);
        first = false;
      });
      output.text() += first ? "]}\n" : "\n]}\n";
      break;
    }
  }
  if (!read) {
    PrintError(err, ReadRefusalText(opened.dir / kHistoryFileName, why_not));
    return kNotDoneStatus;
  }
  if (!output.Finish()) return OutputFailed(streams);
  return kDoneStatus;
}

}  // namespace varnatek
