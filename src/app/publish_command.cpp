// The publish subcommand: a thin front on the site's pages and folder.
#include "app/publish_command.h"

#include "book/history.h"
#include "book/store_file.h"
#include "site/site_folder.h"
#include "site/site_pages.h"

namespace varnatek {
namespace {

// A file as the program's lines name it elsewhere: "./varnatek.dat" as
// "varnatek.dat".
std::string Shown(const std::filesystem::path& file) { return file.lexically_normal().string(); }

}  // namespace

int RunPublishCommand(const PublishCommand& command, const std::filesystem::path& book_dir, std::FILE* err) {
  // What was last saved: a program open on the book keeps its changes in
  // the journal until Esc, and the site shows the book as saved.
  const LoadedBook loaded = LoadStoreFile(book_dir);
  if (!loaded.ok()) {
    std::fprintf(err, "varnatek: cannot read %s: %s\n", Shown(book_dir / kStoreFileName).c_str(),
                 loaded.why_not.c_str());
    return kPublishNotDone;
  }
  std::string why_not;
  const std::vector<HistoryEntry> history = ReadHistory(book_dir, &why_not);
  if (!why_not.empty()) {
    std::fprintf(err, "varnatek: cannot read %s: %s\n", Shown(book_dir / kHistoryFileName).c_str(),
                 why_not.c_str());
    return kPublishNotDone;
  }

  const std::string title = command.title && !command.title->empty() ? *command.title : kDefaultSiteTitle;
  const std::vector<SiteFile> files = BuildSite(loaded.book, history, title);
  const SiteWriteReport report = WriteSite(command.out_dir, files);
  if (report.error) {
    std::fprintf(err, "varnatek: cannot write %s: %s\n", Shown(report.error->file).c_str(),
                 report.error->reason.c_str());
    return kPublishWriteFailed;
  }
  return kPublishDone;
}

}  // namespace varnatek
