// varnatek publish: the book as a static web site in a folder, read from the
// store file as last saved, without the book's lock and without writing it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace varnatek {

struct OpenedBook;

// varnatek publish [--title TEXT] [--refresh SECONDS] OUT_DIR [BOOK_DIR]
struct PublishCommand {
  std::optional<std::string> title;
  std::string out_dir;  // as typed, relative to where the command was typed
  std::optional<std::string> book_dir;
  int refresh_seconds = 0;  // --refresh: each page reloads itself this often; 0 none
};

// --refresh SECONDS, of publish and of import's --publish: 1 to a day.
inline constexpr int kMostRefreshSeconds = 86400;
std::optional<int> ParseRefreshSeconds(std::string_view text);

// The arguments after "publish".
Parsed<PublishCommand> ParsePublish(const std::vector<std::string>& arguments);

// Publishes the book opened for reading, as last saved (a program open on
// the book keeps its changes in the journal until Esc, and the site shows the
// book as saved), into command.out_dir; every failure is one line on the
// error stream, and success one line too, of the files the site has and how
// many changed. The exit status: 0 done (whether or not a file changed), 1 a
// write failed, 2 not done (no book, a book or history that cannot be read,
// OUT_DIR that is not a directory, another publish that kept it locked for
// the whole wait).
// hooks: told when the publish starts to wait for another that holds the
// folder, and when it has the folder and starts to write.
struct PublishHooks {
  std::function<void()> lock_waiting;
  std::function<void()> locked;
};
int RunPublish(const PublishCommand& command, const OpenedBook& opened, const Streams& streams,
               const PublishHooks& hooks = {});

}  // namespace varnatek
