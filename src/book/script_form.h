// The one form in which the book leaves the program for scripts, spreadsheets
// and web pages: every subcommand's output, the history file and the site
// write levels, times and names this way, and read levels back from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"

namespace varnatek {

// A level's heading, unpadded: "4 INT", "12 OLP". level is a level slot
// (0 to 89).
std::string ScriptLevel(int level);

// The level slot of a number typed on a command line, "1" to "90" (55 to 90
// are OLP 1 to 36); nullopt for anything else (blanks, signs, a leading zero
// beyond the digits of the number are refused too).
std::optional<int> ParseScriptLevel(std::string_view text);

// A time's text, unpadded: "59.06", "1:01.33"; "DNF" for no time (0).
std::string ScriptTime(std::uint32_t time);

// A name's bytes (code page 437) as UTF-8: every byte 1 to 255 as its glyph,
// so that any name comes out as valid UTF-8 text.
std::string ScriptName(std::string_view name);
inline std::string ScriptName(const PlayerName& name) { return ScriptName(NameText(name)); }

}  // namespace varnatek
