// The publish subcommand: a thin front on the site's pages and folder.
#include "app/publish_command.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "app/book_directory.h"
#include "book/history.h"
#include "book/store_file.h"
#include "site/site_folder.h"
#include "site/site_pages.h"

namespace varnatek {

int RunPublishCommand(const PublishCommand& command, const std::filesystem::path& book_dir, std::FILE* err,
                      int out_base_fd) {
  // What was last saved: a program open on the book keeps its changes in
  // the journal until Esc, and the site shows the book as saved.
  const LoadedBook loaded = LoadStoreFile(book_dir);
  if (!loaded.ok()) {
    std::fprintf(err, "varnatek: %s\n", ReadRefusalText(book_dir / kStoreFileName, loaded.why_not).c_str());
    return kNotDoneStatus;
  }
  std::string why_not;
  const std::vector<HistoryEntry> history = ReadHistory(book_dir, &why_not);
  if (!why_not.empty()) {
    std::fprintf(err, "varnatek: %s\n", ReadRefusalText(book_dir / kHistoryFileName, why_not).c_str());
    return kNotDoneStatus;
  }

  const std::string title = command.title && !command.title->empty() ? *command.title : kDefaultSiteTitle;
  const std::vector<SiteFile> files = BuildSite(loaded.book, history, title);
  const std::string out = ShownName(command.out_dir);
  SiteFolderOptions options;
  options.base_fd = out_base_fd;
  options.waiting = [&] {
    std::fprintf(err, "varnatek: another publish is writing into %s; waiting\n", out.c_str());
  };
  const SiteWriteReport report = WriteSite(command.out_dir, files, options);
  if (report.refusal) {
    std::fprintf(err, "varnatek: cannot publish into %s: %s\n", ShownName(report.refusal->file).c_str(),
                 report.refusal->reason.c_str());
    return kNotDoneStatus;
  }
  if (report.error) {
    std::fprintf(err, "varnatek: cannot write %s: %s\n", ShownName(report.error->file).c_str(),
                 report.error->reason.c_str());
    return kWriteFailedStatus;
  }
  std::string removed;
  if (!report.removed.empty()) removed = ", " + std::to_string(report.removed.size()) + " removed";
  std::fprintf(err, "varnatek: published %zu files in %s (%zu changed%s)\n", report.files, out.c_str(),
               report.written.size(), removed.c_str());
  return kDoneStatus;
}

int RunPublish(PublishCommand command) {
  // The site's folder as the user named it, from where the command was typed:
  // found from that directory, held open, and named in messages as typed.
  const FileDescriptor typed_in(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!typed_in.valid()) {
    PrintError("cannot open the current directory: " + std::string(std::strerror(errno)));
    return kNotDoneStatus;
  }
  const std::optional<std::string> dir =
      command.book_dir.empty() ? std::nullopt : std::optional<std::string>(command.book_dir);
  if (auto why = EnterBookDirectory(dir, true)) {
    PrintError(*why);
    return kNotDoneStatus;
  }
  return RunPublishCommand(command, ".", stderr, typed_in.get());
}

}  // namespace varnatek
