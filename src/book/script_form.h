// The one form in which the book leaves the program for scripts, spreadsheets
// and web pages, and in which it is read back: every subcommand's output, the
// history file and the site write levels, times, names and moments this way,
// and the history and the command line read them with the readers beside
// each writer. The CSV field and the JSON string every output is made of are
// here too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"
#include "times/level_text.h"

namespace varnatek {

// A level's heading, unpadded: "4 INT", "12 OLP". level is a level slot
// (0 to 89). ParseLevelHeading reads it back.
inline std::string ScriptLevel(int level) { return LevelHeading(level); }

// The level slot of a number typed on a command line, "1" to "90" (55 to 90
// are OLP 1 to 36); nullopt for anything else (blanks, signs, a leading zero
// beyond the digits of the number are refused too).
std::optional<int> ParseScriptLevel(std::string_view text);

// A time's text, unpadded: "59.06", "1:01.33"; "DNF" for no time (0).
std::string ScriptTime(std::uint32_t time);

// A time's text back to hundredths: "DNF" is 0. Only the text ScriptTime
// writes for the value is taken ("1:01.33", never "61.33" or "01:01.33").
std::optional<std::uint32_t> ParseTimeText(std::string_view text);

// A name's bytes (code page 437) as UTF-8: every byte 1 to 255 as its glyph,
// so that any name comes out as valid UTF-8 text.
std::string ScriptName(std::string_view name);
inline std::string ScriptName(const PlayerName& name) { return ScriptName(NameText(name)); }

// A name as the file and the command line carry it (UTF-8, the glyphs of its
// code page 437 bytes) back to its bytes; nullopt for a text that is no
// name (a character code page 437 cannot hold, more than 15 of them, an
// overlong form).
std::optional<std::string> NameFromScript(std::string_view text);

// The length of the name NameFromScript reads from text (its glyphs, one byte
// each), checked as it checks it but without making the name; nullopt where
// text is no name.
std::optional<std::size_t> ScriptNameLength(std::string_view text);

// A day of the calendar.
struct ScriptDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's last
};

// "YYYY-MM-DD", a day the calendar has (2026-02-29 is none); nullopt for
// anything else.
std::optional<ScriptDate> ParseScriptDate(std::string_view text);

// A moment's millisecond where it was written in whole seconds.
inline constexpr std::int32_t kWholeSecond = -1;

// A moment: seconds since the epoch, the offset east of UTC in seconds
// (whole minutes) that its local time was written with, and the millisecond
// within the second (0 to 999), or kWholeSecond for a moment written without.
struct ScriptMoment {
  std::int64_t when = 0;
  std::int32_t utc_offset = 0;
  std::int32_t millisecond = kWholeSecond;
};

// A moment as one number that orders moments, in milliseconds since the
// epoch (a whole second counts as its first millisecond).
constexpr std::int64_t MomentMilliseconds(std::int64_t when, std::int32_t millisecond) {
  return when * 1000 + (millisecond < 0 ? 0 : millisecond);
}

// "2026-12-22T18:04:11+01:00": the local time of when at utc_offset, and the
// offset; with a millisecond, "2026-12-22T18:04:11.120+01:00".
std::string ScriptWhen(std::int64_t when, std::int32_t utc_offset, std::int32_t millisecond = kWholeSecond);
inline std::string ScriptWhen(const ScriptMoment& moment) {
  return ScriptWhen(moment.when, moment.utc_offset, moment.millisecond);
}

// The text ScriptWhen writes, read back, in either form; a text it would not
// write (a day past the month's end, "-00:00", a missing digit, a fraction
// of other than three digits) is none, so that a damaged moment is never
// taken for another.
std::optional<ScriptMoment> ParseScriptWhen(std::string_view text);

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line
// end, each quote doubled. Writes at most CsvFieldRoom(field.size()) bytes at
// at and returns their end.
constexpr std::size_t CsvFieldRoom(std::size_t size) { return 2 * size + 2; }
char* PutCsvField(char* at, std::string_view field);
void AppendCsvField(std::string& out, std::string_view field);

// A JSON string of UTF-8 text: quotes, backslashes and control characters
// escaped, everything else as it stands. Writes at most
// JsonStringRoom(text.size()) bytes.
constexpr std::size_t JsonStringRoom(std::size_t size) { return 6 * size + 2; }
char* PutJsonString(char* at, std::string_view text);
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace varnatek
