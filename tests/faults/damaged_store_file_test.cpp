// Store files that only damage or a foreign program can bring: every length
// from empty to full, random content, every value of every view-state byte.
// They must read as their own bytes with the view state in range and zeros
// beyond their end, and a session over them must hold together.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "book/store_file.h"
#include "support/fuzz/key_stream_harness.h"
#include "support/fuzz/store_file_harness.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

using testing::TempDir;

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// What is wrong with a book read from the first length bytes of a file.
std::string ReadBackProblems(const Book& book, const std::vector<std::uint8_t>& file, std::size_t length) {
  std::string problems;
  fuzz::CheckViewState(book, problems);
  const auto encoded = EncodeStoreFile(book);
  for (std::size_t offset = 0; offset < kStoreFileSize && problems.empty(); ++offset)
    if (encoded[offset] != fuzz::ExpectedStoreByte(offset, offset < length ? file[offset] : 0))
      problems = "byte " + std::to_string(offset) + " came back wrong";
  return problems;
}

// Every length decodes with the view state in range; at every seventh
// length (which meets every place inside a slot) and around the ends of the
// pieces, every byte is checked as well.
TEST(DamagedStoreFile, EveryLengthOfRandomBytesReadsAsItsOwnBytesInRange) {
  const auto file = RandomBytes(kStoreFileSize, 0x5EED);
  auto near_a_piece_end = [](std::size_t length) {
    for (const std::size_t end : {0u, 36800u, 38400u, 39400u})
      if (length + 8 >= end && length <= end + 8) return true;
    return length >= 39400;
  };
  for (std::size_t length = 0; length <= kStoreFileSize; ++length) {
    const Book book = DecodeStoreFile(std::span(file).first(length));
    std::string problems;
    if (length % 7 == 0 || near_a_piece_end(length))
      problems = ReadBackProblems(book, file, length);
    else
      fuzz::CheckViewState(book, problems);
    ASSERT_EQ(problems, "") << "a store file of " << length << " bytes";
  }
}

// The same from disk, cut to each length in turn, at a sample of lengths.
TEST(DamagedStoreFile, CutFilesOnDiskReadAsTheirBytes) {
  TempDir dir;
  const auto file = RandomBytes(kStoreFileSize + 100, 0xD15C);
  testing::WriteBytes(dir / kStoreFileName, file);
  for (std::size_t length = kStoreFileSize + 100;; length -= std::min<std::size_t>(length, 97)) {
    std::filesystem::resize_file(dir / kStoreFileName, length);
    ASSERT_EQ(ReadBackProblems(ReadStoreFile(dir.path()), file, length), "") << length << " bytes on disk";
    if (length == 0) break;
  }
}

TEST(DamagedStoreFile, EveryViewStateByteIsClampedToTheNearestValueInRange) {
  const auto good = EncodeStoreFile(MakeDefaultBook());
  for (std::size_t offset = 39400; offset < kStoreFileSize; ++offset) {
    for (int value = 0; value < 256; ++value) {
      auto bytes = good;
      bytes[offset] = static_cast<std::uint8_t>(value);
      auto expected = bytes;
      expected[offset] = fuzz::ExpectedStoreByte(offset, bytes[offset]);
      ASSERT_TRUE(EncodeStoreFile(DecodeStoreFile(bytes)) == expected)
          << "offset " << offset << ", value " << value;
    }
  }
}

// Sessions over damaged books: both views, the time entry, the preset
// editor, the help screen, export and import, with the checks of the key
// stream fuzzer at every key, and Esc writing a store file that reads back.
TEST(DamagedStoreFile, SessionsOverDamagedBooksHoldTogether) {
  // The script is written for the player view; a book that opens in the
  // multiplayer view (drawn, damaged, before the first key) gets an m first.
  std::vector<std::uint8_t> keys = {'m'};
  auto type = [&keys](std::string_view text) {
    for (const char c : text) keys.push_back(static_cast<std::uint8_t>(c));
  };
  auto extended = [&keys](std::uint8_t scan_code) {
    keys.push_back(kExtended);
    keys.push_back(scan_code);
  };
  extended(kScanPgDn);
  extended(kScanDown);
  type("+");
  extended(kScanAltEquals);
  // The time entry, export, help, then the multiplayer view and the preset editor.
  type("\t\r99999dxhqM+tx-g92\rxa");
  extended(kScanDown);
  // Back in the player view: import and find, then Esc.
  type("\ri\x1b");
  type("5ddmifP\r\x1b");
  const auto random = RandomBytes(kStoreFileSize, 0xBADF11E);
  const std::vector<std::uint8_t> high(kStoreFileSize, 0xFF);
  std::vector<std::size_t> lengths = {0,     1,     36799, 36800, 36801, 38399, 38400,
                                      38401, 39399, 39400, 39405, 39406, 39409, 39410};
  for (std::size_t length = 0; length < kStoreFileSize; length += 3001) lengths.push_back(length);
  for (const auto* content : {&random, &high}) {
    for (const std::size_t length : lengths) {
      // The harness starts every run from the store file of its game directory.
      const std::span<const std::uint8_t> file(content->data(), length);
      fuzz::KeyStreamHarness harness(file);
      const bool opens_in_player_view = DecodeStoreFile(file).MultiplayerMode == 0;
      EXPECT_EQ(harness.Run(std::span(keys).subspan(opens_in_player_view ? 1 : 0)), "") << length << " bytes";
      EXPECT_TRUE(harness.left_with_esc()) << length << " bytes";
    }
  }
}

}  // namespace
}  // namespace varnatek
