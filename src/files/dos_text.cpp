// The DOS text line reader and writer.
#include "files/dos_text.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace varnatek {
namespace {

// Large enough that a statistics file of many megabytes takes few reads, and
// that nearly every line lies whole inside the block read ahead.
constexpr std::size_t kReadAheadSize = 64 * 1024;
constexpr std::size_t kWordSlack = 8;

// The first CR or LF among size bytes from start, or nullptr. Reads whole
// words: up to kWordSlack bytes past start + size must be readable.
const char* FindLineEnd(const char* start, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: a byte that equals CR or LF is a zero byte of
    // the word xor CRs or LFs, and the lowest zero byte is found exactly.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const auto zero_bytes = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    for (std::size_t at = 0; at < size; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, start + at, sizeof word);
      const std::uint64_t found = zero_bytes(word ^ (kOnes * '\r')) | zero_bytes(word ^ (kOnes * '\n'));
      if (found != 0) {
        const std::size_t index = at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        return index < size ? start + index : nullptr;
      }
    }
    return nullptr;
  } else {
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', size));
    const auto* lf =
        static_cast<const char*>(std::memchr(start, '\n', cr ? static_cast<std::size_t>(cr - start) : size));
    return lf ? lf : cr;
  }
}

}  // namespace

DosLineReader::DosLineReader(std::istream& in)
    : read_block_([&in](char* into, std::size_t size) -> std::size_t {
        if (!in) return 0;
        in.read(into, static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(in.gcount());
      }),
      buffer_(kReadAheadSize + kWordSlack) {}

DosLineReader::DosLineReader(int fd, std::function<void()> before_block)
    : read_block_([fd](char* into, std::size_t size) -> std::size_t {
        std::size_t done = 0;
        while (done < size) {
          const ssize_t n = ::read(fd, into + done, size - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        return done;
      }),
      before_block_(std::move(before_block)),
      buffer_(kReadAheadSize + kWordSlack) {}

bool DosLineReader::Refill() {
  pos_ = 0;
  if (before_block_) before_block_();
  end_ = read_block_(buffer_.data(), kReadAheadSize);
  return end_ > 0;
}

int DosLineReader::Peek() {
  if (pos_ == end_ && !Refill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool DosLineReader::ReadLine(std::string& line) {
  std::string_view read;
  if (!ReadLineView(read)) return false;
  line.assign(read);
  return true;
}

bool DosLineReader::ReadLineView(std::string_view& line) {
  if (ReadUsualLine(line)) return true;
  // Byte by byte, for what the quick way leaves: long lines, lone CRs, the
  // end of the block read ahead and the end of the file.
  std::size_t count = 0;
  while (count < kDosLineLimit) {
    const int c = Peek();
    if (c < 0) break;
    ++pos_;
    if (c == '\r' && Peek() == '\n') continue;  // CR LF is one LF; a lone CR is a character
    line_[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (count == 0) return false;
  line = std::string_view(line_, count);
  return true;
}

// The usual line: its LF inside the block read ahead, within the 79
// characters, and no CR in it but one just before the LF.
bool DosLineReader::ReadUsualLine(std::string_view& line) {
  char* start = buffer_.data() + pos_;
  const std::size_t window = std::min(end_ - pos_, kDosLineLimit + 1);
  char* text_end = const_cast<char*>(FindLineEnd(start, window));
  if (text_end == nullptr) return false;
  std::size_t taken =
      static_cast<std::size_t>(text_end - start) + 1;  // the bytes the line takes from the block
  if (*text_end == '\r') {
    if (taken == window || text_end[1] != '\n') return false;
    ++taken;
  }
  const auto text_size = static_cast<std::size_t>(text_end - start);
  if (text_size + 1 > kDosLineLimit) return false;
  // The line's bytes stay where they were read; a CR LF becomes its LF in place.
  *text_end = '\n';
  line = std::string_view(start, text_size + 1);
  pos_ += taken;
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
