#include "app/import_command.h"

#include "app/book_directory.h"

namespace varnatek {

int RunImport(const ImportCommand& command) {
  if (auto why = EnterBookDirectory(command.book_dir, true)) {
    PrintError(*why);
    return kNotDoneStatus;
  }
  PrintError("import is not built in this version");
  return kNotDoneStatus;
}

}  // namespace varnatek
