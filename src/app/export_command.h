// varnatek export: the book, a level's ranking or the totals' rankings on
// standard output as CSV or JSON, read from the store file as last saved.
#pragma once

#include "app/command_line.h"

namespace varnatek {

// Takes no lock, never reads the journal and writes no file, so that it can
// run beside a program that has the book open. Returns the exit status.
int RunExport(const ExportCommand& command);

}  // namespace varnatek
