// DOS text files: lines end with CR LF on disk, and a program of the DOS days
// read them into an 80-byte buffer. The reader hands out lines exactly as that
// buffer received them; the writer puts CR LF at every line end.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // in should be opened in binary mode: the reader does the CR LF itself.
  explicit DosLineReader(std::istream& in) : in_(in) {}

  // Reads the next line: its characters up to and including the LF, with a CR
  // just before an LF dropped, and never more than 79 characters (the LF counts
  // among them when it fits). The last line of a file may come without an LF.
  // False at the end of the file, with line left as it was.
  bool ReadLine(std::string& line);

 private:
  std::istream& in_;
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
