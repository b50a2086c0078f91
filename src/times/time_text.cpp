// Time and difference texts. Every field is cut from the value by unsigned
// division that truncates: a time is never rounded up into the next hundredth.
#include "times/time_text.h"

#include <cstdio>

namespace varnatek {
namespace {

constexpr std::uint32_t kSecond = 100;
constexpr std::uint32_t kMinute = 6000;
constexpr std::uint32_t kTenMinutes = 60000;
constexpr std::uint32_t kHour = 360000;

// The shortest forms (no minute field) get two blanks in front so that they
// line up with the one-digit minute form in a right-aligned column.
constexpr std::size_t kShortTimeLength = 7;

std::string Printed(const char* format, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

// H:MM:SS.hh, MM:SS.hh, M:SS.hh or SS.hh, as the value's size asks.
std::string ClockText(std::uint32_t value) {
  std::string text;
  if (value >= kHour) text += Printed("%u:", value / kHour);
  if (value >= kTenMinutes) {
    text += Printed("%02u:", value % kHour / kMinute);
  } else if (value >= kMinute) {
    text += Printed("%u:", value / kMinute);
  }
  text += Printed("%02u.", value % kMinute / kSecond);
  text += Printed("%02u", value % kSecond);
  return text;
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
