// The publish subcommand: a thin front on the site's pages and folder.
#include "app/publish_command.h"

#include "app/book_directory.h"
#include "book/history.h"
#include "book/store_file.h"
#include "site/record_history.h"
#include "site/site_folder.h"
#include "site/site_pages.h"

namespace varnatek {

int RunPublishCommand(const PublishCommand& command, const std::filesystem::path& book_dir, std::FILE* err) {
  // What was last saved: a program open on the book keeps its changes in
  // the journal until Esc, and the site shows the book as saved.
  const LoadedBook loaded = LoadStoreFile(book_dir);
  if (!loaded.ok()) {
    std::fprintf(err, "varnatek: %s\n", ReadRefusalText(book_dir / kStoreFileName, loaded.why_not).c_str());
    return kNotDoneStatus;
  }
  std::string why_not;
  std::vector<HistoryEntry> history = ReadHistory(book_dir, &why_not);
  if (!why_not.empty()) {
    std::fprintf(err, "varnatek: %s\n", ReadRefusalText(book_dir / kHistoryFileName, why_not).c_str());
    return kNotDoneStatus;
  }
  // The entries are let go once replayed: the pages need only what the
  // replay keeps of them.
  const RecordHistory replayed = ReplayHistory(loaded.book, history);
  std::vector<HistoryEntry>().swap(history);

  const std::string title = command.title && !command.title->empty() ? *command.title : kDefaultSiteTitle;
  const std::vector<SiteFile> files = BuildReplayedSite(loaded.book, replayed, title);
  const SiteWriteReport report = WriteSite(command.out_dir, files);
  if (report.error) {
    std::fprintf(err, "varnatek: cannot write %s: %s\n", ShownName(report.error->file).c_str(),
                 report.error->reason.c_str());
    return kWriteFailedStatus;
  }
  return kDoneStatus;
}

int RunPublish(PublishCommand command) {
  // The site's folder as the user named it from where the command was typed.
  if (!command.out_dir.empty()) command.out_dir = std::filesystem::absolute(command.out_dir).string();
  const std::optional<std::string> dir =
      command.book_dir.empty() ? std::nullopt : std::optional<std::string>(command.book_dir);
  if (auto why = EnterBookDirectory(dir, true)) {
    PrintError(*why);
    return kNotDoneStatus;
  }
  return RunPublishCommand(command, ".", stderr);
}

}  // namespace varnatek
