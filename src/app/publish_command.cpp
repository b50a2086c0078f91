// varnatek publish: its options, usage and help, and its runner, a thin front
// on the site's pages and folder.
#include "app/publish_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/book_opener.h"
#include "book/history.h"
#include "site/site_folder.h"
#include "site/site_pages.h"

namespace varnatek {
namespace {

constexpr std::string_view kPublishUsage = "Usage: varnatek publish [--title TEXT] OUT_DIR [BOOK_DIR]\n";
constexpr std::string_view kPublishHelp =
    "\n"
    "Writes the book in BOOK_DIR (by default the current directory), as it was\n"
    "last saved, as a static web site into OUT_DIR (relative to where the\n"
    "command is typed; made with its folders where it is not there): index.html\n"
    "with the total rankings and the newest records, a page per level and per\n"
    "named player, one stylesheet, no script. It takes no lock and never writes\n"
    "the book. The same book and history give the same files; a file that did\n"
    "not change is not written again, and the pages of players no longer in the\n"
    "book are removed (the manifest varnatek-site.txt lists what publish made;\n"
    "nothing else in OUT_DIR is touched).\n"
    "\n"
    "  --title TEXT   the site's title\n"
    "  -h, --help     show this text\n"
    "\n"
    "Exit status: 0 done; 1 a write failed, and its line says which (a file of\n"
    "the site, or standard output); 2 not done (an argument, no book, a book or\n"
    "history that cannot be read, an OUT_DIR that is not a directory).\n";

enum PublishOptionCode : int {
  kTitleCode = kFirstLongCode,
};

// Why OUT_DIR cannot hold the site, before anything is written: a name that
// is there and is not a directory (a file, a link to nothing), or a path
// through a file. nullopt for a directory or a name not there yet.
std::optional<std::string> WhyNoSiteFolder(const std::string& out_dir) {
  struct stat status {};
  if (::stat(out_dir.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::nullopt;
  } else if (errno == ENOENT) {
    if (::lstat(out_dir.c_str(), &status) != 0) return std::nullopt;  // not there: publish makes it
  } else if (errno != ENOTDIR) {
    return std::nullopt;  // the write then names what stands in the way
  }
  return "cannot publish into \"" + out_dir + "\": not a directory";
}

}  // namespace

Parsed<PublishCommand> ParsePublish(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {{"title", true, kTitleCode}, {"help", false, kHelpCode}};
  PublishCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (code == kTitleCode) command.title = value;
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kPublishUsage, kPublishHelp, take, operands))
    return std::visit([](auto& outcome) -> Parsed<PublishCommand> { return outcome; }, *done);
  std::optional<std::string> out_dir;
  if (ParseFailure failure = TakeOperands(operands, kPublishUsage, {&out_dir, &command.book_dir}))
    return *failure;
  if (!out_dir) return UsageError{"missing OUT_DIR", std::string(kPublishUsage)};
  command.out_dir = *out_dir;
  return command;
}

int RunPublish(const PublishCommand& command, const Streams& streams) {
  // What was last saved: a program open on the book keeps its changes in
  // the journal until Esc, and the site shows the book as saved.
  const OpenedBook opened = OpenBook({.book_dir = command.book_dir});
  if (!opened.ok()) {
    PrintError(streams.err, opened.refusal);
    return kNotDoneStatus;
  }
  std::string why_not;
  const std::vector<HistoryEntry> history = ReadHistory(opened.dir, &why_not);
  if (!why_not.empty()) {
    PrintError(streams.err, ReadRefusalText(opened.dir / kHistoryFileName, why_not));
    return kNotDoneStatus;
  }
  if (std::optional<std::string> why = WhyNoSiteFolder(command.out_dir)) {
    PrintError(streams.err, *why);
    return kNotDoneStatus;
  }

  const std::string title = command.title && !command.title->empty() ? *command.title : kDefaultSiteTitle;
  const std::vector<SiteFile> files = BuildSite(*opened.book, history, title);
  const SiteWriteReport report = WriteSite(command.out_dir, files);
  if (report.error) {
    PrintError(streams.err, WriteErrorText(*report.error));
    return kWriteFailedStatus;
  }
  return kDoneStatus;
}

int PublishMain(const std::vector<std::string>& arguments, const Streams& streams) {
  return RunParsed(ParsePublish(arguments), streams, RunPublish);
}

}  // namespace varnatek
