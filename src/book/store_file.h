// The store file "varnatek.dat": the whole book and where the user stood,
// read once at start and written once at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "book/book.h"
#include "files/file_io.h"

namespace varnatek {

inline constexpr char kStoreFileName[] = "varnatek.dat";
inline constexpr std::size_t kStoreFileSize = 39410;

// The store file's bytes for a book.
std::vector<std::uint8_t> EncodeStoreFile(const Book& book);

// Fills the book from the bytes of a store file of any length: what the
// bytes do not reach keeps its start-up zero, bytes past 39410 are ignored,
// and the view state is brought into range.
Book DecodeStoreFile(std::span<const std::uint8_t> bytes);

// Loads dir/varnatek.dat, or the default book when it cannot be opened.
Book ReadStoreFile(const std::filesystem::path& dir);

// Writes dir/varnatek.dat whole or not at all.
std::optional<WriteError> WriteStoreFile(const Book& book, const std::filesystem::path& dir);

}  // namespace varnatek
