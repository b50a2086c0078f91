// The text forms of a time and of the signed difference between two times,
// as every view and level list shows them. Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <string>

namespace varnatek {

// The time text of a time in hundredths: "     DNF  " for no time (0), else
// SS.hh (behind two blanks), M:SS.hh, MM:SS.hh or H:MM:SS.hh by its size.
// At most 14 characters.
std::string FormatTime(std::uint32_t time);

// The time text of a time above 0 without the blanks in front, written at
// out (at most 12 characters, nothing allocated); returns the end.
char* PutTimeText(char* out, std::uint32_t time);

// The signed text of time minus reference: "   --   " when either is 0, else a
// sign ("-" when time is the faster, "+" otherwise) and the magnitude in the
// time text's forms, at least 8 characters wide. At most 15 characters.
std::string FormatDifference(std::uint32_t time, std::uint32_t reference);

}  // namespace varnatek
