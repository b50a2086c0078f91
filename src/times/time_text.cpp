// Time and difference texts. Every field is cut from the value by unsigned
// division that truncates: a time is never rounded up into the next hundredth.
#include "times/time_text.h"

namespace varnatek {
namespace {

constexpr std::uint32_t kSecond = 100;
constexpr std::uint32_t kMinute = 6000;
constexpr std::uint32_t kTenMinutes = 60000;
constexpr std::uint32_t kHour = 360000;

// The shortest forms (no minute field) get two blanks in front so that they
// line up with the one-digit minute form in a right-aligned column.
constexpr std::size_t kShortTimeLength = 7;

// The digits of value, written at out; returns the end.
char* PutNumber(char* out, std::uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// Two digits of a value below 100.
char* PutTwoDigits(char* out, std::uint32_t value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// H:MM:SS.hh, MM:SS.hh, M:SS.hh or SS.hh, as the value's size asks, written
// at out; returns the end. The digits are laid down by hand: the views form
// hundreds of these per frame.
char* PutClock(char* out, std::uint32_t value) {
  if (value >= kHour) {
    out = PutNumber(out, value / kHour);
    *out++ = ':';
  }
  if (value >= kTenMinutes) {
    out = PutTwoDigits(out, value % kHour / kMinute);
    *out++ = ':';
  } else if (value >= kMinute) {
    *out++ = static_cast<char>('0' + value / kMinute);
    *out++ = ':';
  }
  out = PutTwoDigits(out, value % kMinute / kSecond);
  *out++ = '.';
  return PutTwoDigits(out, value % kSecond);
}

// The text from begin to end, which has room for two blanks in front of it.
std::string PadShort(char* begin, const char* end) {
  if (static_cast<std::size_t>(end - begin) < kShortTimeLength) {
    begin -= 2;
    begin[0] = begin[1] = ' ';
  }
  return std::string(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

char* PutTimeText(char* out, std::uint32_t time) { return PutClock(out, time); }

std::string FormatTime(std::uint32_t time) {
  if (time == 0) return "     DNF  ";
  char text[24];
  char* begin = text + 2;
  return PadShort(begin, PutClock(begin, time));
}

std::string FormatDifference(std::uint32_t time, std::uint32_t reference) {
  if (time == 0 || reference == 0) return "   --   ";
  const bool faster = reference > time;
  const std::uint32_t magnitude = faster ? reference - time : time - reference;
  char text[24];
  char* begin = text + 2;
  *begin = faster ? '-' : '+';
  return PadShort(begin, PutClock(begin + 1, magnitude));
}

}  // namespace varnatek
