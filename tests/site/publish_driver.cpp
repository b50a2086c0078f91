// Lays out the sample game after its import, with a history of three days,
// for the site's tests and the README's pictures, which then publish it with
// the program's own publish command:
//   varnatek_publish_driver --write-imported-sample BOOK_DIR
#include <cstdio>
#include <cstring>

#include "site_test_books.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-imported-sample") == 0)
    return varnatek::testing::WriteImportedSample(argv[2]) ? 0 : 1;
  std::fprintf(stderr, "usage: %s --write-imported-sample BOOK_DIR\n", argv[0]);
  return 2;
}
