// The text of a level: its heading (the multiplayer view's title and the one
// form for scripts) and its label (the player view's first column), and the
// heading read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnatek {

// A level slot's heading, unpadded: "1 INT", "54 INT", "36 OLP"; the total
// slots are "INT" and "OLP".
std::string LevelHeading(int slot);

// A level's label, its number in two columns: " 4 INT", "12 OLP".
std::string LevelLabel(int level);

// A level's heading back to its slot (0 to 89): only the text LevelHeading
// writes for a level is taken, so a blank, a leading zero or a total's
// heading is none.
std::optional<int> ParseLevelHeading(std::string_view text);

}  // namespace varnatek
