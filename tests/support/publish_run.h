// varnatek publish run as the dispatch runs it on a book opened for reading,
// for the tests of publish: its status and what it told on the error stream.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/publish_command.h"
#include "support/run_on_book.h"

namespace varnatek::testing {

struct PublishRun {
  int status;
  std::string err;
};

inline PublishRun Publish(const std::filesystem::path& out, const std::filesystem::path& book_dir,
                          std::optional<std::string> title = std::nullopt) {
  std::FILE* err = std::tmpfile();
  const int status = RunOnBook(PublishCommand{title, out.string(), book_dir.string()}, Streams{stdout, err},
                               RunPublish, PublishHooks{});
  std::rewind(err);
  std::string text;
  for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
  std::fclose(err);
  return {status, text};
}

}  // namespace varnatek::testing
