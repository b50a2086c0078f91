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

// The digits of value, with at least min_digits of them (zeros in front),
// written at out; returns the end.
char* PutNumber(char* out, std::uint32_t value, int min_digits) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < min_digits) digits[count++] = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// H:MM:SS.hh, MM:SS.hh, M:SS.hh or SS.hh, as the value's size asks. The
// digits are laid down by hand: the views form hundreds of these per frame.
std::string ClockText(std::uint32_t value) {
  char text[24];
  char* end = text;
  if (value >= kHour) {
    end = PutNumber(end, value / kHour, 1);
    *end++ = ':';
  }
  if (value >= kTenMinutes) {
    end = PutNumber(end, value % kHour / kMinute, 2);
    *end++ = ':';
  } else if (value >= kMinute) {
    end = PutNumber(end, value / kMinute, 1);
    *end++ = ':';
  }
  end = PutNumber(end, value % kMinute / kSecond, 2);
  *end++ = '.';
  end = PutNumber(end, value % kSecond, 2);
  return std::string(text, end);
}

std::string PadShort(std::string text) {
  if (text.size() < kShortTimeLength) text.insert(0, "  ");
  return text;
}

}  // namespace

std::string FormatTime(std::uint32_t time) {
  if (time == 0) return "     DNF  ";
  return PadShort(ClockText(time));
}

std::string FormatDifference(std::uint32_t time, std::uint32_t reference) {
  if (time == 0 || reference == 0) return "   --   ";
  const bool faster = reference > time;
  const std::uint32_t magnitude = faster ? reference - time : time - reference;
  return PadShort((faster ? "-" : "+") + ClockText(magnitude));
}

}  // namespace varnatek
