// The script form's writers and readers side by side: each reader takes only
// the text its writer makes for the value, so a text read back and written
// again is the same bytes.
#include "book/script_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/cp437.h"
#include "times/slots.h"
#include "times/time_text.h"

namespace varnatek {
namespace {

// Digits only, exactly count of them, from at.
std::optional<unsigned> Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

// Two digits at at, into value.
[[gnu::always_inline]] inline bool TwoDigits(std::string_view text, std::size_t at, unsigned& value) {
  const unsigned tens = static_cast<unsigned>(text[at] - '0'),
                 ones = static_cast<unsigned>(text[at + 1] - '0');
  value = tens * 10 + ones;
  return tens <= 9 && ones <= 9;
}

constexpr std::uint64_t kSecond = 100, kMinute = 6000, kHour = 360000;

// The byte whose glyph c is, for every byte 1 to 255: the typed characters
// as the keyboard gives them, and the glyphs of the control bytes and of
// byte 127, which the keyboard does not take.
std::optional<std::uint8_t> ByteOfGlyph(char32_t c) {
  if (const auto typed = Cp437FromTyped(c)) return typed;
  for (int b = 1; b < 32; ++b)
    if (kCp437Glyphs[b] == c) return static_cast<std::uint8_t>(b);
  if (kCp437Glyphs[127] == c) return static_cast<std::uint8_t>(127);
  return std::nullopt;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::optional<int> ParseScriptLevel(std::string_view text) {
  // Two characters at most keep number within 99, so the sum below cannot overflow.
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kLevelCount) return std::nullopt;
  // Slots count from 0: "55" gives 54, which ScriptLevel shows as "1 OLP".
  return number - 1;
}

std::string ScriptTime(std::uint32_t time) {
  if (time == 0) return "DNF";
  const std::string text = FormatTime(time);
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::optional<std::uint32_t> ParseTimeText(std::string_view text) {
  // Read by the shape PutTimeText gives each size of value, from the right:
  // "SS.hh" below a minute, "M:SS.hh" below ten, "MM:SS.hh" below an hour,
  // then hours without a leading zero. A history of a million entries reads
  // two of these a line.
  if (text == "DNF") return 0u;
  const std::size_t n = text.size();
  if (n < 5 || n > 16 || text[n - 3] != '.') return std::nullopt;
  unsigned hundredths = 0, seconds = 0;
  if (!TwoDigits(text, n - 2, hundredths) || !TwoDigits(text, n - 5, seconds) || seconds > 59)
    return std::nullopt;
  std::uint64_t total = seconds * kSecond + hundredths;
  if (n == 5)
    return total == 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(total));
  if (text[n - 6] != ':' || n == 6) return std::nullopt;
  if (n == 7) {
    const unsigned minute = static_cast<unsigned>(text[0] - '0');
    if (minute < 1 || minute > 9) return std::nullopt;
    return static_cast<std::uint32_t>(total + minute * kMinute);
  }
  unsigned minutes = 0;
  if (!TwoDigits(text, n - 8, minutes) || minutes > 59) return std::nullopt;
  total += minutes * kMinute;
  if (n == 8)
    return minutes < 10 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(total));
  if (n < 10 || text[n - 9] != ':' || text[0] == '0') return std::nullopt;
  const auto hours = Digits(text, 0, n - 9);
  if (!hours) return std::nullopt;
  total += std::uint64_t{*hours} * kHour;
  if (total > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(total);
}

std::string ScriptName(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  // Where char is signed, byte 130 would arrive as -126 without the cast.
  for (const char c : name) text += GlyphUtf8(static_cast<std::uint8_t>(c));
  return text;
}

namespace {

// Calls put with each byte of the name text is the script form of, and says
// whether it is one: each character the glyph of a byte 1 to 255 in the very
// bytes ScriptName writes for it (no overlong form, no control byte for
// itself), at most 15 of them. Nothing is allocated.
template <typename Put>
bool ForEachNameByte(std::string_view text, Put put) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      // A byte of the typed range stands for itself; every other one below
      // 0x80 has a glyph of its own, which is what the file holds.
      if (lead < 0x20 || lead == 0x7F) return false;
      put(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const auto byte = ByteOfGlyph(c);
    if (!byte || GlyphUtf8(*byte) != text.substr(i, length)) return false;
    put(*byte);
    i += length;
  }
  return count <= static_cast<std::size_t>(kNameMaxLength);
}

}  // namespace

std::optional<std::string> NameFromScript(std::string_view text) {
  std::string name;
  if (!ForEachNameByte(text, [&](std::uint8_t byte) { name += static_cast<char>(byte); }))
    return std::nullopt;
  return name;
}

std::optional<std::size_t> ScriptNameLength(std::string_view text) {
  std::size_t length = 0;
  if (!ForEachNameByte(text, [&](std::uint8_t) { ++length; })) return std::nullopt;
  return length;
}

std::optional<ScriptDate> ParseScriptDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  const ScriptDate date{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day)};
  if (date.day > DaysInMonth(date.year, date.month)) return std::nullopt;
  return date;
}

std::string ScriptWhen(std::int64_t when, std::int32_t utc_offset, std::int32_t millisecond) {
  const std::int64_t local = when + utc_offset;
  const std::int64_t days = FloorDiv(local, 86400);
  const auto seconds = static_cast<unsigned>(local - days * 86400);
  const CivilDate date = CivilFromDays(days);
  const auto magnitude = static_cast<unsigned>(utc_offset < 0 ? -utc_offset : utc_offset);
  // Laid down by hand: a long history is read and printed entry by entry.
  std::string text = "0000-00-00T00:00:00+00:00";
  auto put = [&](std::size_t at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
      text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  if (date.year < 0 || date.year > 9999) {
    char year[24];
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    text.replace(0, 4, year);
  } else {
    put(0, static_cast<unsigned>(date.year), 4);
  }
  const std::size_t shift = text.size() - 25;  // a year of more than four digits
  put(shift + 5, date.month, 2);
  put(shift + 8, date.day, 2);
  put(shift + 11, seconds / 3600, 2);
  put(shift + 14, seconds / 60 % 60, 2);
  put(shift + 17, seconds % 60, 2);
  text[shift + 19] = utc_offset < 0 ? '-' : '+';
  put(shift + 20, magnitude / 3600 % 100, 2);
  put(shift + 23, magnitude / 60 % 60, 2);
  if (millisecond >= 0 && millisecond < 1000) {
    text.insert(shift + 19, ".000");
    put(shift + 20, static_cast<unsigned>(millisecond), 3);
  }
  return text;
}

std::optional<ScriptMoment> ParseScriptWhen(std::string_view text) {
  // Every field at its fixed place, read in place: the history reads one of
  // these a line.
  std::int32_t millisecond = kWholeSecond;
  std::size_t zone = 19;  // where the offset's sign stands
  if (text.size() == 29 && text[19] == '.') {
    const auto digits = Digits(text, 20, 3);
    if (!digits) return std::nullopt;
    millisecond = static_cast<std::int32_t>(*digits);
    zone = 23;
  } else if (text.size() != 25) {
    return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      (text[zone] != '+' && text[zone] != '-') || text[zone + 3] != ':')
    return std::nullopt;
  unsigned century = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  unsigned offset_hours = 0, offset_minutes = 0;
  if (!TwoDigits(text, 0, century) || !TwoDigits(text, 2, year) || !TwoDigits(text, 5, month) ||
      !TwoDigits(text, 8, day) || !TwoDigits(text, 11, hour) || !TwoDigits(text, 14, minute) ||
      !TwoDigits(text, 17, second) || !TwoDigits(text, zone + 1, offset_hours) ||
      !TwoDigits(text, zone + 4, offset_minutes))
    return std::nullopt;
  year += century * 100;
  if (month < 1 || month > 12 || day < 1 ||
      static_cast<int>(day) > DaysInMonth(static_cast<int>(year), static_cast<int>(month)))
    return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59 || offset_minutes > 59) return std::nullopt;
  const std::int32_t offset =
      (text[zone] == '-' ? -1 : 1) * static_cast<std::int32_t>(offset_hours * 3600 + offset_minutes * 60);
  // "-00:00" is written "+00:00".
  if (offset == 0 && text[zone] == '-') return std::nullopt;
  const std::int64_t local = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return ScriptMoment{local - offset, offset, millisecond};
}

namespace {

// Words of eight bytes, for a look at a text eight bytes a step: every
// output row is made of a few short fields, a million times over for a long
// history.
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
constexpr std::uint64_t Every(unsigned char byte) { return kOnes * byte; }
// Whether a byte of x is 0, or below n (n at most 128): exact, as a whole.
constexpr bool HasZero(std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; }
constexpr bool HasBelow(std::uint64_t x, unsigned char n) { return ((x - Every(n)) & ~x & kHighs) != 0; }

// Whether text holds a byte that word_has finds in a word of eight of its
// bytes, or byte_is in one of the last few.
template <typename WordHas, typename ByteIs>
bool HoldsAny(std::string_view text, WordHas word_has, ByteIs byte_is) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word_has(word)) return true;
  }
  for (; i < text.size(); ++i)
    if (byte_is(text[i])) return true;
  return false;
}

}  // namespace

char* PutCsvField(char* at, std::string_view field) {
  const bool plain = !HoldsAny(
      field,
      [](std::uint64_t w) {
        return HasZero(w ^ Every(',')) || HasZero(w ^ Every('"')) || HasZero(w ^ Every('\r')) ||
               HasZero(w ^ Every('\n'));
      },
      [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (plain) {
    std::memcpy(at, field.data(), field.size());
    return at + field.size();
  }
  *at++ = '"';
  for (const char c : field) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}

void AppendCsvField(std::string& out, std::string_view field) {
  const std::size_t used = out.size();
  out.resize(used + CsvFieldRoom(field.size()));
  out.resize(static_cast<std::size_t>(PutCsvField(out.data() + used, field) - out.data()));
}

char* PutJsonString(char* at, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  *at++ = '"';
  // Most texts need no escape: a walk over the bytes, then one copy.
  if (!HoldsAny(
          text,
          [](std::uint64_t w) {
            return HasZero(w ^ Every('"')) || HasZero(w ^ Every('\\')) || HasBelow(w, 0x20);
          },
          [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; })) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = '"';
    return at;
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *at++ = '\\';
      *at++ = c;
    } else if (byte < 0x20) {
      std::memcpy(at, "\\u00", 4);
      at[4] = kHex[byte >> 4];
      at[5] = kHex[byte & 0xF];
      at += 6;
    } else {
      *at++ = c;
    }
  }
  *at++ = '"';
  return at;
}

void AppendJsonString(std::string& out, std::string_view text) {
  const std::size_t used = out.size();
  out.resize(used + JsonStringRoom(text.size()));
  out.resize(static_cast<std::size_t>(PutJsonString(out.data() + used, text) - out.data()));
}

}  // namespace varnatek
