// Little-endian byte codec for the binary files: every number goes through
// here byte by byte, so the formats hold whatever the compiler and machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace varnatek {

class ByteWriter {
 public:
  ByteWriter() = default;
  // Room for size bytes from the start, for a writer that knows its size.
  explicit ByteWriter(std::size_t size) { bytes_.reserve(size); }
  void PutU8(std::uint8_t value) { bytes_.push_back(value); }
  void PutU32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  void PutBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads from a span that may end anywhere: a read past the end leaves the
// destination (or the part of it the span does not reach) as it was, which is
// how a short file keeps the start-up zeros of everything beyond it.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void GetU8(std::uint8_t& value) {
    if (pos_ < bytes_.size()) value = bytes_[pos_];
    Skip(1);
  }
  // A number cut by the end of the input keeps its bytes that lie beyond it.
  void GetU32(std::uint32_t& value) {
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (pos_ >= bytes_.size()) continue;
      const int shift = 8 * i;
      value = (value & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(bytes_[pos_]) << shift);
    }
  }
  void GetBytes(void* data, std::size_t size) {
    if (pos_ < bytes_.size()) std::memcpy(data, bytes_.data() + pos_, std::min(size, bytes_.size() - pos_));
    Skip(size);
  }
  void Skip(std::size_t size) { pos_ += size; }
  std::size_t position() const { return pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace varnatek
