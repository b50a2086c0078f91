// varnatek publish: its options, usage and help, and its runner, a thin front
// on the site's pages and folder.
#include "app/publish_command.h"

#include <new>

#include "app/book_opener.h"
#include "book/history.h"
#include "site/replay_carry.h"
#include "site/site_folder.h"
#include "site/site_pages.h"
#include "site/site_state.h"

namespace varnatek {
namespace {

constexpr std::string_view kPublishUsage =
    "Usage: varnatek publish [--title TEXT] [--refresh SECONDS] OUT_DIR [BOOK_DIR]\n";
constexpr std::string_view kPublishHelp =
    "\n"
    "Writes the book in BOOK_DIR (by default the current directory), as it was\n"
    "last saved, as a static web site into OUT_DIR (relative to where the\n"
    "command is typed; made with its folders where it is not there): index.html\n"
    "with the total rankings and the newest records, a page per level and per\n"
    "named player, one stylesheet, no script. It takes no lock on the book and\n"
    "never writes it; a second publish into the same OUT_DIR waits for the first\n"
    "(up to 60 seconds). The same book and history give the same files; a file\n"
    "that did not change is not written again, and the pages of players no\n"
    "longer in the book are removed (the manifest varnatek-site.txt lists what\n"
    "publish made; nothing else in OUT_DIR is touched, and nothing is written\n"
    "through a symbolic link in it). Beside the manifest, varnatek-site-state.txt\n"
    "and varnatek-site-replay.bin let the next publish read only the history's\n"
    "new entries, and nothing where nothing is new. One line on standard error\n"
    "then says how many files the site has and how many changed.\n"
    "\n"
    "  --title TEXT   the site's title\n"
    "  --refresh SECONDS\n"
    "                 every page reloads itself in a browser every SECONDS (1 to\n"
    "                 86400), for a screen a room watches; by default none does\n"
    "  -h, --help     show this text\n"
    "\n"
    "Exit status: 0 done; 1 a write failed, and its line says which (a file of\n"
    "the site, or standard output); 2 not done (an argument, no book, a book or\n"
    "history that cannot be read, OUT_DIR that is not a directory, another\n"
    "publish that kept OUT_DIR for the whole wait).\n";

enum PublishOptionCode : int {
  kTitleCode = kFirstLongCode,
  kRefreshCode,
};

// What the site is made from, for the state beside its manifest: the
// program, the book's bytes, the history as the file system sees it, the
// title (in hexadecimal, as it may hold any byte) and the refresh.
std::string SiteInputs(const OpenedBook& opened, const std::string& title, int refresh_seconds) {
  std::string hex;
  for (const unsigned char c : title) {
    hex += "0123456789abcdef"[c >> 4];
    hex += "0123456789abcdef"[c & 15];
  }
  return std::string("program\t") + kPackageVersion + "\t" + kVersionText + "\n" + "book\t" +
         StoreChecksum(opened.stored_bytes) + "\n" + HistoryStamp(opened.dir / kHistoryFileName) + "title\t" +
         hex + "\nrefresh\t" + std::to_string(refresh_seconds) + "\n";
}

// The publish of a book opened for reading, as last saved: the site into
// out_dir (as typed) with the title (the default where none or empty).
int PublishOpenedBook(const OpenedBook& opened, const std::string& out_dir,
                      const std::optional<std::string>& title_asked, const Streams& streams,
                      const PublishHooks& hooks, int refresh_seconds) {
  const std::filesystem::path history_file = opened.dir / kHistoryFileName;
  const std::string out = ShownName(out_dir);
  SiteFolderOptions options;
  options.waiting = [&] {
    PrintError(streams.err, "another publish is writing into " + out + "; waiting");
    if (hooks.lock_waiting) hooks.lock_waiting();
  };
  options.locked = hooks.locked;
  SiteWriteReport report;
  // The pages are made while they are written, on a few threads. Where the
  // memory for the replay or for a page cannot be had, on any of them, the
  // history is named as what could not be read: the site is left as it was
  // where that came before the first page there already was written anew,
  // and otherwise no page links to one that is not there.
  const std::string title = title_asked && !title_asked->empty() ? *title_asked : kDefaultSiteTitle;
  options.inputs = SiteInputs(opened, title, refresh_seconds);
  // The history is read only once the folder is locked, and only where the
  // state there does not show the site made from this book and history; and
  // only its part after what the last publish replayed, where that publish
  // left its replay and the book comes back to it.
  const std::string program = std::string(kPackageVersion) + " " + kVersionText;
  const auto make_plan = [&](const FileDescriptor& carried) {
    return PlanSiteFromHistory(*opened.book, opened.dir, carried, program, title, refresh_seconds);
  };
  try {
    report = WriteSite(out_dir, make_plan, options);
  } catch (const std::bad_alloc&) {
    PrintError(streams.err,
               ReadRefusalText(history_file, "too long to replay in the memory this program may take"));
    return kNotDoneStatus;
  }
  if (report.unread) {
    PrintError(streams.err, ReadRefusalText(history_file, report.unread->reason));
    return kNotDoneStatus;
  }
  if (report.refusal) {
    PrintError(streams.err,
               "cannot publish into " + ShownName(report.refusal->file) + ": " + report.refusal->reason);
    return kNotDoneStatus;
  }
  if (report.error) {
    PrintError(streams.err, WriteErrorText(*report.error));
    return kWriteFailedStatus;
  }
  std::string removed;
  if (!report.removed.empty()) removed = ", " + std::to_string(report.removed.size()) + " removed";
  PrintError(streams.err, "published " + std::to_string(report.files) + " files in " + out + " (" +
                              std::to_string(report.written.size()) + " changed" + removed + ")");
  return kDoneStatus;
}

}  // namespace

std::optional<int> ParseRefreshSeconds(std::string_view text) {
  const std::optional<int> seconds = ParseCount(text, kMostRefreshSeconds);
  return seconds && *seconds > 0 ? seconds : std::nullopt;
}

Parsed<PublishCommand> ParsePublish(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {
      {"title", true, kTitleCode}, {"refresh", true, kRefreshCode}, {"help", false, kHelpCode}};
  PublishCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (code == kTitleCode) command.title = value;
    if (code == kRefreshCode) {
      const std::optional<int> seconds = ParseRefreshSeconds(value);
      if (!seconds) return BadValue("--refresh", "seconds from 1 to 86400", value, kPublishUsage);
      command.refresh_seconds = *seconds;
    }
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

int RunPublish(const PublishCommand& command, const OpenedBook& opened, const Streams& streams,
               const PublishHooks& hooks) {
  return PublishOpenedBook(opened, command.out_dir, command.title, streams, hooks, command.refresh_seconds);
}

}  // namespace varnatek
