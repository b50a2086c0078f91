// The rating legend: one label per class, best first.
#include "views/rating_legend.h"

#include <array>
#include <string_view>

#include "times/ratings.h"

namespace varnatek {
namespace {

constexpr int kFirstRow = 4;
// The two label sets end in the same column, 79, so the narrower one starts one column further
// right.
constexpr int kReferenceLabelColumn = 76;
constexpr int kPercentageLabelColumn = 75;

}  // namespace

void DrawRatingLegend(Screen& screen, std::uint8_t rating_mode) {
  const bool reference_mode = rating_mode == kReferenceMode;
  // Any mode byte other than kReferenceMode picks set 0, so an odd value cannot index past the two
  // sets.
  const auto& labels = kRatingLabels[reference_mode ? 1 : 0];
  const int column = reference_mode ? kReferenceLabelColumn : kPercentageLabelColumn;
  for (int k = 0; k < kRatingClassCount; ++k) {
    screen.SetColour(kRatingColours[k]);
    screen.PrintAt(column, kFirstRow + k, labels[k]);
  }
}

}  // namespace varnatek
