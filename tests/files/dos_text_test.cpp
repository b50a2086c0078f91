// DOS text: CR LF read as LF, lines handed out 79 characters at a time, and
// every line written with CR LF.
#include "files/dos_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varnatek {
namespace {

std::vector<std::string> ReadAll(const std::string& file) {
  std::istringstream in(file);
  DosLineReader reader(in);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(DosLineReader, ReadsCrLfAsLfAndKeepsALoneCr) {
  EXPECT_EQ(ReadAll("one\r\ntwo\nthree\rfour\r\n\r\nlast"),
            (Lines{"one\n", "two\n", "three\rfour\n", "\n", "last"}));
  EXPECT_EQ(ReadAll("end with cr\r"), (Lines{"end with cr\r"}));
  EXPECT_TRUE(ReadAll("").empty());
}

// An 80-byte buffer holds 79 characters: the line end is one of them when it
// fits, and whatever does not fit comes back as the next line.
TEST(DosLineReader, CutsLinesAt79CharactersAsAnEightyByteBufferDoes) {
  const std::string s78(78, 'a'), s79(79, 'b'), s100(100, 'c');
  EXPECT_EQ(ReadAll(s78 + "\r\n"), (Lines{s78 + "\n"}));
  // The 79 characters fill the first read, so the line end is left over and comes back as a line
  // of its own.
  EXPECT_EQ(ReadAll(s79 + "\r\nnext\r\n"), (Lines{s79, "\n", "next\n"}));
  // 100 characters come as 79 and then 21, and the second piece has room for its line end.
  EXPECT_EQ(ReadAll(s100 + "\r\n"), (Lines{std::string(79, 'c'), std::string(21, 'c') + "\n"}));
  EXPECT_EQ(ReadAll(s79 + s79 + "x"), (Lines{s79, s79, "x"}));
}

TEST(DosLineReader, LeavesTheLineAsItWasAtTheEnd) {
  std::istringstream in("only\r\n");
  DosLineReader reader(in);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_EQ(line, "only\n");
}

TEST(DosLineReader, HandsOutNulBytesThatCTextThenCutsAt) {
  // The explicit length of 7 keeps the bytes after the NUL. The reader drops the CR, which leaves
  // 6.
  const Lines lines = ReadAll(std::string("ab\0cd\r\n", 7));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 6u);
  EXPECT_EQ(CText(lines[0]), "ab");
  EXPECT_EQ(CText("no nul"), "no nul");
}

TEST(DosTextWriter, EndsEveryLineWithCrLf) {
  DosTextWriter out;
  out.Write("Level 0\n\n");
  out.Write("a%s\n");
  const std::string written(out.bytes().begin(), out.bytes().end());
  EXPECT_EQ(written, "Level 0\r\n\r\na%s\r\n");
}

}  // namespace
}  // namespace varnatek
