// The line reader reads ahead in large blocks and finds the usual line end
// a word at a time; every line must still come out exactly as one read into
// an 80-byte buffer gives it, wherever the line ends fall in the blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "files/dos_text.h"

namespace varnatek {
namespace {

// One byte at a time, as a DOS program's text-mode fgets into 80 bytes: CR LF
// is one LF, a lone CR a character, at most 79 characters per read.
std::vector<std::string> ReferenceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string line;
    while (line.size() < kDosLineLimit && at < text.size()) {
      const char c = text[at++];
      if (c == '\r' && at < text.size() && text[at] == '\n') continue;
      line.push_back(c);
      if (c == '\n') break;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ReaderLines(const std::string& text) {
  std::istringstream in(text);
  DosLineReader reader(in);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

// Lines of every length from empty to past the 80-byte buffer, ended by CR
// LF, LF, a lone CR or CR CR LF, with NULs and bytes above 127 among them.
std::string MixedText(std::size_t size, std::uint32_t seed) {
  std::string text;
  while (text.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    const std::size_t length = (seed >> 8) % 100;
    for (std::size_t i = 0; i < length; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const unsigned pick = (seed >> 12) % 64;
      text.push_back(pick == 0   ? '\0'
                     : pick == 1 ? '\xCD'
                     : pick == 2 ? '\r'
                                 : static_cast<char>('a' + pick % 26));
    }
    static constexpr const char* kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n"};
    text += kEnds[(seed >> 20) % 6];
  }
  return text;
}

TEST(DosLineReaderBlocks, GivesTheLinesOfAByteByByteReadAcrossManyBlocks) {
  // Several blocks of read-ahead, each text shifted by a byte against the
  // block edges so that line ends and CR LF pairs fall across them.
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    const std::string text = std::string(seed, 'x') + MixedText(300 * 1024, seed);
    EXPECT_EQ(ReaderLines(text), ReferenceLines(text)) << "seed " << seed;
  }
}

TEST(DosLineReaderBlocks, KeepsACrLfPairThatABlockEdgeSplits) {
  // Only CR LF pairs: at one of these shifts a CR is the last byte of a block.
  for (int shift = 0; shift < 2; ++shift) {
    std::string text(static_cast<std::size_t>(shift), 'y');
    while (text.size() < 200 * 1024) text += "\r\n";
    EXPECT_EQ(ReaderLines(text), ReferenceLines(text)) << "shift " << shift;
  }
}

TEST(DosLineReaderBlocks, TheViewAndTheCopyAgree) {
  const std::string text = MixedText(100 * 1024, 9);
  std::istringstream in(text);
  DosLineReader reader(in);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLineView(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, ReferenceLines(text));
}

}  // namespace
}  // namespace varnatek
