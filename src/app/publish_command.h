// varnatek publish: the book as a static web site in a folder, read from the
// store file as last saved, without the book's lock and without writing it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace varnatek {

// What the command line gives: the site's title (the default one when none),
// the folder the site goes into (absolute: taken relative to where the user
// typed it), and the book directory as typed.
struct PublishCommand {
  std::optional<std::string> title;
  std::string out_dir;
  std::string book_dir;
};

// The exit statuses: done (whether or not a file changed), a write failed,
// not done (a book or history that cannot be read).
inline constexpr int kPublishDone = 0;
inline constexpr int kPublishWriteFailed = 1;
inline constexpr int kPublishNotDone = 2;

// Publishes the book in book_dir (a directory the caller has checked holds a
// book, or the current one) into command.out_dir; every failure is one line
// on err, "varnatek: ...".
int RunPublishCommand(const PublishCommand& command, const std::filesystem::path& book_dir, std::FILE* err);

}  // namespace varnatek
