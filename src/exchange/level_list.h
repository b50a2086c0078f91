// The level list: the multiplayer view's ranking of its level as a text file,
// written by X in that view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "book/book.h"
#include "files/result.h"

namespace varnatek {

// How every level list's file name ends.
inline constexpr std::string_view kLevelListFileEnding = "lvl.txt";

// The level list's file name for a level index: "%2dlvl.txt", so level 0
// gives " 0lvl.txt".
std::string LevelListFileName(int level);

// Writes dir/<level>lvl.txt for CurrentLevel: the "Level N" header, an empty
// line, then one line per row in the order of the level's ranking in
// CurrentPreset (the one the multiplayer view draws), the name right-aligned
// in 16 characters, five blanks and the text of the row's own time there (on
// a total, the total of its levels).
Result<> WriteLevelList(const Book& book, const ViewState& view, const std::filesystem::path& dir);

}  // namespace varnatek
