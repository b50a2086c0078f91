// varnatek history: its options, usage and help, and its runner: the history
// file's entries, filtered and written in the one form for scripts.
#include "app/history_command.h"

#include <string.h>

#include <algorithm>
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
    "the change (import, typed, player file, emptied, renamed, session). It takes\n"
    "no lock and writes no file.\n"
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

struct Filter {
  std::optional<std::string> name;  // code page 437 bytes
  std::optional<int> level;
  std::optional<std::int64_t> since;
  bool Passes(const HistoryEntry& e) const {
    if (name && e.name != *name && !(e.cause == ChangeCause::kRenamed && e.old_name == *name)) return false;
    if (level && e.level != level) return false;
    return !since || e.when >= *since;
  }
};

// Calls take for every entry of whole lines that passes the filter. With a
// name, only the lines that hold it are read as entries, the way grep finds
// them.
template <typename Take>
void FilteredEntries(std::string_view text, const Filter& filter, std::string_view name_text, Take take) {
  auto line = [&](std::string_view line) {
    if (auto entry = ParseHistoryLine(line); entry && filter.Passes(*entry)) take(*entry);
  };
  if (name_text.empty()) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
      line(text.substr(start, end - start));
    return;
  }
  for (std::size_t from = 0; from < text.size();) {
    const void* hit = ::memmem(text.data() + from, text.size() - from, name_text.data(), name_text.size());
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
// its times. Names are counted in glyphs, one per byte of the book. The
// widths come from a first pass over the entries, so that the rows are
// written as they are read and no entry is kept.
class TextForm {
 public:
  void Measure(const HistoryEntry& e) {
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
  void Write(std::string& out, const HistoryEntry& e) const { Line(out, RowOf(e)); }

 private:
  struct Row {
    std::string when, level, name, old_value, new_value;
    std::size_t name_glyphs, old_glyphs, new_glyphs;
    bool rename;
    std::string_view cause;
  };
  static Row RowOf(const HistoryEntry& e) {
    Row row;
    row.when = ScriptWhen(e.when, e.utc_offset);
    row.level = e.level ? ScriptLevel(*e.level) : std::string();
    row.name = ScriptName(e.name);
    row.name_glyphs = e.name.size();
    row.rename = !e.level;
    row.old_value = row.rename ? ScriptName(e.old_name) : ScriptTime(e.old_time);
    row.old_glyphs = row.rename ? e.old_name.size() : row.old_value.size();
    row.new_value = row.rename ? row.name : ScriptTime(e.new_time);
    row.new_glyphs = row.rename ? row.name_glyphs : row.new_value.size();
    row.cause = CauseWord(e.cause);
    return row;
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

constexpr char kCsvHeading[] = "when,level,name,old_name,old_time,new_time,cause\r\n";

void CsvRow(std::string& out, const HistoryEntry& e) {
  auto time = [](std::uint32_t t) { return t == 0 ? std::string() : std::to_string(t); };
  const bool rename = !e.level;
  AppendCsvField(out, ScriptWhen(e.when, e.utc_offset));
  out += ',';
  if (e.level) AppendCsvField(out, ScriptLevel(*e.level));
  out += ',';
  AppendCsvField(out, ScriptName(e.name));
  out += ',';
  if (rename) AppendCsvField(out, ScriptName(e.old_name));
  out += ',';
  if (!rename) out += time(e.old_time);
  out += ',';
  if (!rename) out += time(e.new_time);
  out += ',';
  AppendCsvField(out, CauseWord(e.cause));
  out += "\r\n";
}

// One document, keys in a fixed order, one entry a line.
void JsonRow(std::string& out, const HistoryEntry& e, bool first) {
  auto time = [](std::uint32_t t) { return t == 0 ? std::string("null") : std::to_string(t); };
  const bool rename = !e.level;
  out += first ? "\n  {\"when\": " : ",\n  {\"when\": ";
  AppendJsonString(out, ScriptWhen(e.when, e.utc_offset));
  out += ", \"level\": ";
  if (e.level)
    AppendJsonString(out, ScriptLevel(*e.level));
  else
    out += "null";
  out += ", \"name\": ";
  AppendJsonString(out, ScriptName(e.name));
  out += ", \"old_name\": ";
  if (rename)
    AppendJsonString(out, ScriptName(e.old_name));
  else
    out += "null";
  out += ", \"old_time\": " + (rename ? std::string("null") : time(e.old_time));
  out += ", \"new_time\": " + (rename ? std::string("null") : time(e.new_time));
  out += ", \"cause\": ";
  AppendJsonString(out, CauseWord(e.cause));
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
  std::string name_text;
  if (command.player) {
    filter.name = NameFromScript(*command.player);
    // A name the book cannot hold is in no entry.
    if (!filter.name) return kDoneStatus;
    name_text = *command.player;
  }
  Output output(streams.out);
  std::string why_not;
  // Each pass reads the history as a stream; what one line cannot be read
  // stops the command before anything is written.
  const auto pass = [&](const auto& take) {
    return ReadHistoryChunks(
        opened.dir,
        [&](std::string_view lines) {
          FilteredEntries(lines, filter, name_text, take);
          output.Pass();
        },
        why_not);
  };
  bool read = true;
  switch (command.format) {
    case HistoryCommand::Format::kText: {
      TextForm form;
      read = pass([&](const HistoryEntry& e) { form.Measure(e); });
      if (!read || form.count() == 0) break;
      form.Heading(output.text());
      // Entries appended since the first pass are not among the rows.
      std::size_t left = form.count();
      read = pass([&](const HistoryEntry& e) {
        if (left == 0) return;
        --left;
        form.Write(output.text(), e);
      });
      break;
    }
    case HistoryCommand::Format::kCsv:
      output.text() = kCsvHeading;
      read = pass([&](const HistoryEntry& e) { CsvRow(output.text(), e); });
      break;
    case HistoryCommand::Format::kJson: {
      output.text() = "{\"version\": 1, \"entries\": [";
      bool first = true;
      read = pass([&](const HistoryEntry& e) {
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
