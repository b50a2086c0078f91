// DOS text files: lines end with CR LF on disk, and a program of the DOS days
// read them into an 80-byte buffer. The reader hands out lines exactly as that
// buffer received them; the writer puts CR LF at every line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek {

// At most this many characters come back from one read; the rest of a longer
// line comes back as the next read.
inline constexpr std::size_t kDosLineLimit = 79;

class DosLineReader {
 public:
  // in should be opened in binary mode: the reader does the CR LF itself. It
  // reads ahead from in in large blocks, so in is the reader's alone.
  explicit DosLineReader(std::istream& in);
  // Reads from an open file descriptor (see OpenRegularFile); a failed read
  // ends the file there. before_block, when given, is called before each
  // block is read (every 64 KB), so that a long read can be interrupted; what
  // it throws comes out of the read.
  explicit DosLineReader(int fd, std::function<void()> before_block = {});

  // Reads the next line: its characters up to and including the LF, with a CR
  // just before an LF dropped, and never more than 79 characters (the LF counts
  // among them when it fits). The last line of a file may come without an LF.
  // False at the end of the file, with line left as it was.
  bool ReadLine(std::string& line);

  // ReadLine without the copy: the line is a view into the reader, good
  // until the next read.
  bool ReadLineView(std::string_view& line);

 private:
  // The next byte without taking it; -1 at the end of the file.
  int Peek();
  bool Refill();
  bool ReadUsualLine(std::string_view& line);

  // Fills up to size bytes, returning how many; 0 at the end.
  std::function<std::size_t(char* into, std::size_t size)> read_block_;
  std::function<void()> before_block_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;       // the next byte in buffer_
  std::size_t end_ = 0;       // one past the last byte read ahead
  char line_[kDosLineLimit];  // a line put together byte by byte
};

// The text of a line as the C string functions see it: up to its first NUL.
std::string_view CText(std::string_view line);

// Builds a DOS text file in memory: every LF written becomes CR LF.
class DosTextWriter {
 public:
  void Write(std::string_view text);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace varnatek
