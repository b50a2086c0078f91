// The pel file save/<name>.pel: a player's 54 internal-level times for the
// Quillobar tool, one " %ld" line each. X in the player view writes it for
// the third column's player; L reads it back when there is no .tim file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "book/book.h"
#include "files/result.h"

namespace varnatek {

// The stand-in for a level without a time (99:59.99).
inline constexpr std::uint32_t kPelNoTime = 599999;

// The 54 lines for a row: " %ld" of each internal time as a signed 32-bit
// number, " 599999" where there is no time.
std::string PelFileText(const TimeRow& row);

// Writes dir/save/<name>.pel for the player of the player view's third column,
// named after that player. A name that would lead out of save/ writes nothing.
Result<> ExportPelFile(const Book& book, const std::filesystem::path& dir);

// Reads file's lines into slots 0 to 53 (a file of fewer lines leaves the
// slots after its last line as they were) and names the player with the first
// word of base_name. False when the file cannot be opened.
bool ReadPelFile(const std::filesystem::path& file, std::string_view base_name, PlayerName& name,
                 TimeRow& row);

}  // namespace varnatek
