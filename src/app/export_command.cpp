#include "app/export_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/book_directory.h"
#include "book/store_file.h"
#include "exchange/export.h"

namespace varnatek {

int RunExport(const ExportCommand& command) {
  if (auto why = EnterBookDirectory(command.book_dir, true)) {
    PrintError(*why);
    return kNotDoneStatus;
  }
  // A book directory that holds only the journal of a first session has
  // nothing saved to export.
  if (!NameExists(kStoreFileName)) {
    PrintError(std::string("no book saved in ") + command.book_dir.value_or(".") +
               " yet: start varnatek to take up its recovery journal or drop it");
    return kNotDoneStatus;
  }
  const auto book = std::make_unique<Book>();
  std::string refusal;
  if (!LoadBook(*book, refusal)) {
    PrintError(refusal);
    return kNotDoneStatus;
  }

  const ExportFormat format =
      command.format == ExportCommand::Format::kJson ? ExportFormat::kJson : ExportFormat::kCsv;
  const ExportRows rows = command.all ? ExportRows::kAll : ExportRows::kInUse;
  std::string text;
  if (command.level)
    text = ExportLevelRanking(*book, *command.level, format, rows, kVersionText);
  else if (command.totals)
    text = ExportTotalRankings(*book, format, rows, kVersionText);
  else
    text = ExportPlayers(*book, format, rows, kVersionText);

  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    PrintError(std::string("cannot write standard output: ") + std::strerror(errno));
    return kWriteFailedStatus;
  }
  return kDoneStatus;
}

}  // namespace varnatek
