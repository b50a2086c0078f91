// varnatek merge: its options, usage and help, and its runner. What a file
// is comes from its content: a store file is 39410 bytes, a history begins
// with the history's first line. An empty BASE (git's, for a file that both
// sides made) is a two-way merge.
#include "app/merge_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/git_runner.h"
#include "book/history.h"
#include "book/history_merge.h"
#include "book/store_file.h"
#include "exchange/book_merge.h"
#include "exchange/book_text.h"
#include "files/file_io.h"

extern char** environ;

namespace varnatek {
namespace {

constexpr std::string_view kMergeUsage =
    "Usage: varnatek merge [--output FILE] [BASE] OURS THEIRS\n"
    "       varnatek merge --textconv FILE\n";
constexpr std::string_view kMergeHelp =
    "\n"
    "Merges two copies of a store file (varnatek.dat) or of a history\n"
    "(varnatek.log), each changed since BASE, and writes the result over OURS,\n"
    "or into FILE with --output. Git calls it as a merge driver in this form\n"
    "(varnatek sync --init sets that up). Without BASE it merges two copies\n"
    "never shared, or left beside each other by a file-sharing tool.\n"
    "\n"
    "A store file's players are matched by name and followed through renames;\n"
    "a level changed on one side takes that side's time, on both the better;\n"
    "then the record rows and the order are brought up to date as after an\n"
    "import. A history keeps BASE's lines and adds what each side added, by\n"
    "the moment of each line, so that either side gives the same bytes.\n"
    "\n"
    "  --output FILE     write the result into FILE instead of OURS\n"
    "  --textconv FILE   print the store file FILE as lines of names, levels\n"
    "                    and times (git's diff driver uses it)\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 merged; 1 a conflict it cannot decide (one line each on\n"
    "standard error, OURS untouched); 2 not done (a file that cannot be read,\n"
    "is not a store file or a history, or two of different kinds, or a result\n"
    "that cannot be written).\n";

enum MergeOptionCode : int { kOutputCode = kFirstLongCode, kTextconvCode };

enum class Kind { kEmpty, kStoreFile, kHistory, kOther };

struct Examined {
  Kind kind = Kind::kOther;
  std::vector<std::uint8_t> bytes;  // a store file's
  std::string why_not;
};

// What a file is, by its content; a store file is read whole.
Examined Examine(const std::filesystem::path& file) {
  Examined examined;
  FileBytes read = ReadFileBytes(file, kStoreFileSize + 1);
  if (!read.ok()) {
    examined.why_not = ReadRefusalText(file, read.missing ? "no such file" : read.why_not);
    return examined;
  }
  const std::string_view head(
      reinterpret_cast<const char*>(read.bytes.data()),
      std::min<std::size_t>(read.bytes.size(), std::string_view(kHistoryFirstLine).size()));
  if (read.bytes.empty())
    examined.kind = Kind::kEmpty;
  else if (LooksLikeHistory(head))
    examined.kind = Kind::kHistory;
  else if (read.bytes.size() == kStoreFileSize)
    examined.kind = Kind::kStoreFile;
  else
    examined.why_not = ShownName(file) + " is neither a varnatek store file nor a history";
  examined.bytes = std::move(read.bytes);
  return examined;
}

int NotDone(const Streams& streams, const std::string& why) {
  PrintError(streams.err, why);
  return kNotDoneStatus;
}

int Conflicts(const Streams& streams, const std::filesystem::path& file,
              const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    PrintError(streams.err, "conflict in " + ShownName(file) + ": " + line);
  return kWriteFailedStatus;
}

// A scratch file for one history, removed when it goes.
struct ScratchFile {
  std::string path = (std::filesystem::temp_directory_path() / "varnatek-merge-XXXXXX").string();
  FileDescriptor fd{::mkstemp(path.data())};
  ~ScratchFile() {
    if (fd.valid()) ::unlink(path.c_str());
  }
};

// Where git runs this merge as its driver, the commit being merged is named
// in the environment (GITHEAD_<commit>) and ours is HEAD: the renames that
// the histories of the merge hold since their common commit, so that a
// renamed player is followed as varnatek sync follows it. Nothing where any
// of it cannot be had.
void RenamesOfGitsMerge(SideRenames& ours_renames, SideRenames& theirs_renames) {
  std::string theirs;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    constexpr std::string_view kPrefix = "GITHEAD_";
    const std::size_t equals = entry.find('=');
    if (entry.starts_with(kPrefix) && equals == kPrefix.size() + 40) theirs = entry.substr(kPrefix.size(), 40);
  }
  if (theirs.empty()) return;
  const GitResult head = RunGit(".", {"rev-parse", "-q", "--verify", "HEAD"});
  const GitResult base = RunGit(".", {"merge-base", "HEAD", theirs});
  if (!head.ok() || !base.ok()) return;
  const auto commit = [](const GitResult& result) { return result.out.substr(0, result.out.find('\n')); };
  ScratchFile files[3];
  const std::string commits[3] = {commit(base), commit(head), theirs};
  for (int i = 0; i < 3; ++i) {
    if (!files[i].fd.valid()) return;
    GitResult read = RunGit(".", {"cat-file", "blob", commits[i] + ":" + kHistoryFileName}, {.out_fd = files[i].fd.get()});
    if (!read.ok()) return;
  }
  HistoryMerge merge =
      MergeHistoryFiles(files[0].path, files[1].path, files[2].path, [](std::string_view) { return true; });
  if (merge.outcome != HistoryMerge::Outcome::kMerged) return;
  ours_renames = std::move(merge.ours_renames);
  theirs_renames = std::move(merge.theirs_renames);
}

int MergeStoreFiles(const MergeCommand& command, const Examined* base, const Examined& ours,
                    const Examined& theirs, const Streams& streams) {
  const auto base_book = base ? std::make_unique<Book>(DecodeStoreFile(base->bytes)) : nullptr;
  const auto ours_book = std::make_unique<Book>(DecodeStoreFile(ours.bytes));
  const auto theirs_book = std::make_unique<Book>(DecodeStoreFile(theirs.bytes));
  BookMergeInput input{.base = base_book.get(), .ours = *ours_book, .theirs = *theirs_book};
  if (base) RenamesOfGitsMerge(input.ours_renames, input.theirs_renames);
  const auto merged = std::make_unique<BookMerge>(MergeBooks(input));
  if (!merged->ok()) return Conflicts(streams, command.ours, merged->conflicts);
  const std::vector<std::uint8_t> bytes = EncodeStoreFile(merged->book);
  if (const Result<> written = ReplaceFile(command.output.value_or(command.ours), bytes); !written)
    return NotDone(streams, WriteErrorText(written.why_not()));
  return kDoneStatus;
}

int MergeHistories(const MergeCommand& command, bool with_base, const Streams& streams) {
  std::optional<HistoryMerge> merge;
  const std::optional<std::filesystem::path> base =
      with_base ? std::optional<std::filesystem::path>(*command.base) : std::nullopt;
  const Result<> written = ReplaceFileWith(command.output.value_or(command.ours), [&](int fd) {
    merge = MergeHistoryFiles(base, command.ours, command.theirs,
                              [fd](std::string_view lines) { return WriteAllBytes(fd, lines); });
    if (merge->outcome == HistoryMerge::Outcome::kMerged) return true;
    errno = 0;
    return false;
  });
  if (merge && merge->outcome == HistoryMerge::Outcome::kConflict)
    return Conflicts(streams, command.ours, {merge->why});
  if (merge && merge->outcome == HistoryMerge::Outcome::kNotDone) return NotDone(streams, merge->why);
  if (!written) return NotDone(streams, WriteErrorText(written.why_not()));
  return kDoneStatus;
}

int RunTextconv(const std::string& file, const Streams& streams) {
  const Examined examined = Examine(file);
  if (!examined.why_not.empty()) return NotDone(streams, examined.why_not);
  if (examined.kind != Kind::kStoreFile)
    return NotDone(streams, ShownName(file) + " is not a varnatek store file");
  return WriteOutput(BookText(DecodeStoreFile(examined.bytes)), streams);
}

}  // namespace

Parsed<MergeCommand> ParseMerge(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {
      {"output", true, kOutputCode}, {"textconv", true, kTextconvCode}, {"help", false, kHelpCode}};
  MergeCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (value.empty())
      return BadValue(code == kOutputCode ? "--output" : "--textconv", "a file name", value, kMergeUsage);
    (code == kOutputCode ? command.output : command.textconv) = value;
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kMergeUsage, kMergeHelp, take, operands))
    return std::visit([](auto& outcome) -> Parsed<MergeCommand> { return outcome; }, *done);
  const auto refuse = [](std::string why) { return UsageError{std::move(why), std::string(kMergeUsage)}; };
  if (command.textconv) {
    if (command.output) return refuse("--output cannot be used with --textconv");
    if (!operands.empty()) return refuse("--textconv takes no other file: \"" + operands.front() + "\"");
    return command;
  }
  if (operands.size() < 2) return refuse("merge needs OURS and THEIRS");
  if (operands.size() > 3) return refuse("too many files: \"" + operands[3] + "\"");
  if (operands.size() == 3) command.base = operands[0];
  command.ours = operands[operands.size() - 2];
  command.theirs = operands.back();
  return command;
}

int RunMerge(const MergeCommand& command, const Streams& streams) {
  if (command.textconv) return RunTextconv(*command.textconv, streams);
  std::optional<Examined> base;
  if (command.base) base = Examine(*command.base);
  const Examined ours = Examine(command.ours);
  const Examined theirs = Examine(command.theirs);
  for (const Examined* examined :
       std::initializer_list<const Examined*>{base ? &*base : nullptr, &ours, &theirs})
    if (examined && !examined->why_not.empty()) return NotDone(streams, examined->why_not);
  // A file that is empty is a history not yet begun.
  const auto kind_of = [](const Examined& e) { return e.kind == Kind::kEmpty ? Kind::kHistory : e.kind; };
  const bool with_base = base && base->kind != Kind::kEmpty;
  if (kind_of(ours) != kind_of(theirs) || (with_base && kind_of(*base) != kind_of(ours)))
    return NotDone(streams, "cannot merge a store file with a history");
  if (kind_of(ours) == Kind::kStoreFile)
    return MergeStoreFiles(command, with_base ? &*base : nullptr, ours, theirs, streams);
  return MergeHistories(command, with_base, streams);
}

}  // namespace varnatek
