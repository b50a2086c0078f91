// The publish runner as a program of its own, so that the tests can publish a
// book end to end (and open the site in a browser) the way the subcommand does:
//   varnatek_publish_driver [--title TEXT] OUT_DIR [BOOK_DIR]
//   varnatek_publish_driver --write-imported-sample BOOK_DIR
// The second form writes the sample game after its import, with a history of
// three days, into BOOK_DIR, for the tests and the README's pictures.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/publish_command.h"
#include "site_test_books.h"

int main(int argc, char** argv) {
  using namespace varnatek;
  int arg = 1;
  if (argc == 3 && std::strcmp(argv[1], "--write-imported-sample") == 0)
    return testing::WriteImportedSample(argv[2]) ? 0 : 1;
  PublishCommand command;
  if (argc > 2 && std::strcmp(argv[1], "--title") == 0) {
    command.title = argv[2];
    arg = 3;
  }
  if (argc - arg < 1 || argc - arg > 2) {
    std::fprintf(stderr, "usage: %s [--title TEXT] OUT_DIR [BOOK_DIR]\n", argv[0]);
    return 2;
  }
  command.out_dir = std::filesystem::absolute(argv[arg]).string();
  command.book_dir = argc - arg == 2 ? argv[arg + 1] : ".";
  return RunPublishCommand(command, command.book_dir, stderr);
}
