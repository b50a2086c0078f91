// What every command shares in what it tells: the exit statuses, the streams
// it writes to, and the one form of a message on the error stream,
// "varnatek: what: why", with the control bytes of a name shown as escapes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_io.h"

namespace varnatek {

// The exit statuses every command shares: done; a write failed (its line says
// which); not done (an argument, no book, a file that cannot be read).
inline constexpr int kDoneStatus = 0;
inline constexpr int kWriteFailedStatus = 1;
inline constexpr int kNotDoneStatus = 2;

// Where a command writes: its output and its messages.
struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// text with every control byte (the C0 bytes, DEL, and the C1 characters in
// UTF-8) as "\x1b", so that nothing the user typed or a file named can move
// the terminal's cursor or break a message's one line.
std::string ShownText(std::string_view text);

// One line on err: "varnatek: " and text, its control bytes shown.
void PrintError(std::FILE* err, std::string_view text);

// A save's history entries that no file could take, where they can be
// copied: the line that says so, then the entries as they stand; nothing
// when there are none.
void PrintUnwrittenHistory(std::FILE* err, std::string_view lines);

// "cannot write standard output: why" (errno's) on streams.err;
// kWriteFailedStatus.
int OutputFailed(const Streams& streams);

// Writes text to streams.out and flushes it: kDoneStatus, or
// kWriteFailedStatus with "cannot write standard output: why" on
// streams.err.
int WriteOutput(std::string_view text, const Streams& streams);

// A file as the user would name it from where the command was typed: what
// the user typed stays, "save/../x.tim" included; only a leading "./" goes.
std::string ShownName(const std::filesystem::path& file);

// ShownName of file with its "dir/.." parts taken away ("g/book/../stats.txt"
// as "g/stats.txt") where that leads to the same directory; where a part is
// a symbolic link, ".." leads on from where the link leads, and the name
// stays as it is, so that what is shown is the file that was read.
std::string ShownShortName(const std::filesystem::path& file);

// The line when a file cannot be read.
std::string ReadRefusalText(const std::filesystem::path& file, std::string_view why_not);

// The line when a file could not be written.
std::string WriteErrorText(const WriteError& error);

}  // namespace varnatek
