// Rating a result by the reference table or by its percentage.
#include "times/ratings.h"

#include <algorithm>
#include <limits>

#include "times/slots.h"
#include "times/time_text.h"

namespace varnatek {
namespace {

// The internal total is rated by the row after the levels'.
constexpr int kInternalTotalRow = kInternalLevelCount;

constexpr std::uint8_t kFasterColour = 31;  // blinking bright white
constexpr std::uint8_t kZeroColour = 15;

// The upper percentage of each class but Lame, as the reference rows' bounds.
constexpr std::array<std::int16_t, 5> kPercentageBounds = {110, 125, 150, 175, 200};

std::optional<int> RatingRow(std::uint8_t level) {
  if (IsInternalLevel(level)) return level;
  if (level == kInternalTotalSlot) return kInternalTotalRow;
  return std::nullopt;
}

// The first class whose bound is not below the value; Lame when none is.
template <typename T>
std::uint8_t ClassColour(const std::array<T, 5>& bounds, T value) {
  const auto bound = std::find_if(bounds.begin(), bounds.end(), [value](T b) { return value <= b; });
  return kRatingColours[bound - bounds.begin()];
}

std::uint8_t PercentageColour(std::int16_t percentage) {
  if (percentage == 0) return kZeroColour;
  if (percentage < 100) return kFasterColour;
  return ClassColour(kPercentageBounds, percentage);
}

}  // namespace

std::int16_t Percentage(std::uint32_t time, std::uint32_t reference) {
  // Formed in 64 bits so that no time wraps the product; a time more than
  // 327 times its reference is shown as the largest percentage, never as a
  // negative one.
  const std::uint64_t quotient = std::uint64_t{time} * 100 / reference;
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(std::min(quotient, kLargest));
}

ResultCell FormatResultCell(std::uint32_t time, std::uint32_t reference, std::uint8_t level,
                            std::uint8_t rating_mode) {
  if (time == 0 || reference == 0) return {"   --   ", 0, std::nullopt};
  const std::int16_t percentage = Percentage(time, reference);
  const std::optional<int> row = RatingRow(level);
  const std::uint8_t colour = rating_mode == kReferenceMode && row ? ClassColour(RatingTable[*row], time)
                                                                   : PercentageColour(percentage);
  return {FormatDifference(time, reference), percentage, colour};
}

}  // namespace varnatek
