// varnatek publish: the book as a static web site in a folder, read from the
// store file as last saved, without the book's lock and without writing it.
#pragma once

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace varnatek {

// Publishes the book in book_dir (a directory the caller has checked holds a
// book, or the current one) into command.out_dir; every failure is one line
// on err, "varnatek: ...", and success one line too, of the files the site
// has and how many changed. A relative OUT_DIR is taken from out_base_fd.
// The exit status: 0 done (whether or not a file changed), 1 a write failed,
// 2 not done (a book or history that cannot be read, OUT_DIR that is not a
// directory, another publish that kept it locked for the whole wait).
int RunPublishCommand(const PublishCommand& command, const std::filesystem::path& book_dir, std::FILE* err,
                      int out_base_fd = AT_FDCWD);

// The subcommand: OUT_DIR taken relative to where it was typed, then the book
// directory entered (which must hold a book) and the site published.
int RunPublish(PublishCommand command);

}  // namespace varnatek
