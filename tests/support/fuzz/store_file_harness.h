// The store file decoder against bytes of any length and content: what comes
// back must be the file's own bytes, with the view state brought into range
// and zeros beyond the end, and both views must draw it. (Reading the bytes
// from disk adds only the length limit, which the damaged-input tests cover
// at every length.)
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "book/store_file.h"
#include "support/fuzz/fuzz_support.h"
#include "views/multiplayer_view.h"
#include "views/player_view.h"

namespace varnatek::fuzz {

// The byte the store file must hold at offset once a file whose byte there
// was stored (0 when the file did not reach it) has been read.
inline std::uint8_t ExpectedStoreByte(std::size_t offset, std::uint8_t stored) {
  auto at_most = [stored](std::uint8_t last) { return stored > last ? last : stored; };
  switch (offset) {
    case 39401:  // CursorColumn
    case 39404:  // ReferenceColumn
      return at_most(kLastCursorColumn);
    case 39402:
      return at_most(kLastCursorRow);
    case 39403:
      return at_most(kLastFirstRowLevel);
    case 39405:
      return at_most(kLastLevel);
    case 39406:
    case 39407:
    case 39408:
      return at_most(kLastPlayer);
    case 39409:  // RatingMode above 1 is 0, not 1
      return stored > 1 ? 0 : stored;
    default:
      return stored;
  }
}

class StoreFileHarness {
 public:
  // Empty when every check held; otherwise what went wrong.
  std::string Run(std::span<const std::uint8_t> bytes) {
    std::string problems;
    const Book book = DecodeStoreFile(bytes);
    CheckViewState(book, problems);

    const auto encoded = EncodeStoreFile(book);
    if (encoded.size() != kStoreFileSize) return problems + "the book encodes to a wrong size\n";
    for (std::size_t offset = 0; offset < kStoreFileSize; ++offset) {
      const std::uint8_t stored = offset < bytes.size() ? bytes[offset] : 0;
      if (encoded[offset] != ExpectedStoreByte(offset, stored)) {
        problems += "store byte " + std::to_string(offset) + " came back as " +
                    std::to_string(encoded[offset]) + ", not " + std::to_string(stored) + "\n";
        break;
      }
    }

    // Both views over the damaged book, and the ranking the multiplayer view
    // draws, in two presets and over every row.
    Screen screen;
    DrawPlayerView(screen, book, TotalColumns(book));
    ViewState view;
    for (std::uint8_t preset = 0; preset < kPresetCount; preset += 9) {
      view.CurrentPreset = preset;
      DrawMultiplayerView(screen, book, RankShownLevel(book, view));
      CheckRanking(RankLevel(book, book.CurrentLevel, preset), problems);
    }
    CheckRanking(RankLevel(book, book.CurrentLevel, kEveryRow), problems);
    return problems;
  }
};

}  // namespace varnatek::fuzz
