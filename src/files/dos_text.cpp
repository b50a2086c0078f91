// The DOS text line reader and writer.
#include "files/dos_text.h"

namespace varnatek {

bool DosLineReader::ReadLine(std::string& line) {
  std::string read;
  while (read.size() < kDosLineLimit) {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\r' && in_.peek() == '\n') continue;  // CR LF is one LF; a lone CR is a character
    read.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (read.empty()) return false;
  line = std::move(read);
  return true;
}

std::string_view CText(std::string_view line) { return line.substr(0, line.find('\0')); }

void DosTextWriter::Write(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') bytes_.push_back('\r');
    bytes_.push_back(static_cast<std::uint8_t>(c));
  }
}

}  // namespace varnatek
