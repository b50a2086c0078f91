// Player files: one player of the book, name and times, in save/<base>.tim,
// and the pel file save/<base>.pel read back when there is no .tim file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "book/book.h"
#include "files/file_io.h"
#include "files/result.h"

namespace varnatek {

// Player files and pel files live here, below the book's directory. Only
// --new, which starts a book, makes it.
inline constexpr char kSaveDirectoryName[] = "save";

// The form written: the 16-byte name field, then the 92 slots.
inline constexpr std::size_t kPlayerFileSize = 384;
// An older form, only read: 90 slots of minutes, seconds and hundredths
// bytes, a 12-byte name, one byte more.
inline constexpr std::size_t kOldPlayerFileSize = 283;
// A name field and 90 slots: the shortest file read in the 384-byte form.
inline constexpr std::size_t kShortestPlayerFileSize = 376;

// Whether a typed base name or a player's name may become a file name in
// save/: it must name a file inside that directory and nothing else.
bool IsSaveFileBaseName(std::string_view name);

// Writes the cursor player to dir/save/<base_name>.tim in the 384-byte form.
// A base name that would lead out of save/, or none at all (which would write
// the hidden ".tim"), writes nothing.
Result<> SavePlayerFile(const Book& book, std::string_view base_name, const std::filesystem::path& dir);

// Reads dir/save/<base_name>.tim into the cursor player, in the form its
// length gives (283 bytes, or 376 and more; any other length is read as
// nothing). Only when there is no .tim file, dir/save/<base_name>.pel gives the
// internal times, and the first word of the base name the name. Done if
// anything was read; else why nothing was, the .tim file named.
Result<> LoadPlayerFile(Book& book, std::string_view base_name, const std::filesystem::path& dir);

}  // namespace varnatek
