// The export command's two text files: the level list of the multiplayer
// view's level, and the pel file of the player view's third column, a list of
// internal-level times for the Quillobar tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"
#include "book/player_file.h"
#include "files/file_io.h"

namespace varnatek {

// The level list's file name for a level index: "%2dlvl.txt", so level 0
// gives " 0lvl.txt".
std::string LevelListFileName(int level);

// Writes dir/<level>lvl.txt for CurrentLevel: the "Level N" header, an empty
// line, then one line per entry of the level's ranking in CurrentPreset (as
// RankCurrentLevel leaves it, total slots included), the name right-aligned in
// 16 characters, five blanks and the time text.
std::optional<WriteError> WriteLevelList(Book& book, ViewState& session, const std::filesystem::path& dir);

// The pel file's 54 lines for a row: " %ld" of each internal time as a signed
// 32-bit number, " 599999" where there is no time.
std::string PelFileText(const TimeRow& row);

// Writes dir/save/<name>.pel for the player of the player view's third column,
// named after that player. A name that would lead out of save/ writes nothing.
std::optional<WriteError> ExportPelFile(const Book& book, const std::filesystem::path& dir);

}  // namespace varnatek
