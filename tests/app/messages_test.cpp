// The one form of a message: every control byte of what the user typed or a
// file named is shown as an escape, and nothing else changes.
#include "app/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace varnatek {
namespace {

TEST(ShownText, ShowsControlBytesAsEscapes) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain name.tim", "plain name.tim"},
      {"\x1b]0;x\a\x1b[2J", "\\x1b]0;x\\x07\\x1b[2J"},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      // U+009B, the one-byte CSI, in UTF-8; the letters around it and
      // other UTF-8 stay as they are.
      {"a\xc2\x9b"
       "2Jb",
       "a\\xc2\\x9b2Jb"},
      {"\xc3\x84yla \xe2\x96\xb2", "\xc3\x84yla \xe2\x96\xb2"},
      {"\xc2\xa0", "\xc2\xa0"},
      {"cut\xc2", "cut\xc2"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
}

TEST(PrintError, WritesOneLineWithThePrefix) {
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  PrintError(err, "cannot use book directory a\nb: no such directory");
  std::rewind(err);
  std::string text;
  for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
  std::fclose(err);
  EXPECT_EQ(text, "varnatek: cannot use book directory a\\x0ab: no such directory\n");
}

}  // namespace
}  // namespace varnatek
