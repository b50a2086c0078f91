// The rating legend: one label per class, best first.
#include "views/rating_legend.h"

#include <array>
#include <string_view>

#include "times/ratings.h"

namespace varnatek {
namespace {

constexpr int kFirstRow = 4;
constexpr int kReferenceLabelColumn = 76;
constexpr int kPercentageLabelColumn = 75;

constexpr std::array<std::string_view, kRatingClassCount> kReferenceLabels = {"WCls", "Pro ", "Good",
                                                                              "OK  ", "Beg ", "Lame"};
constexpr std::array<std::string_view, kRatingClassCount> kPercentageLabels = {"-110%", "-125%", "-150%",
                                                                               "-175%", "-200%", "201%-"};

}  // namespace

void DrawRatingLegend(Screen& screen, std::uint8_t rating_mode) {
  const bool reference_mode = rating_mode == kReferenceMode;
  const auto& labels = reference_mode ? kReferenceLabels : kPercentageLabels;
  const int column = reference_mode ? kReferenceLabelColumn : kPercentageLabelColumn;
  for (int k = 0; k < kRatingClassCount; ++k) {
    screen.SetColour(kRatingColours[k]);
    screen.PrintAt(column, kFirstRow + k, labels[k]);
  }
}

}  // namespace varnatek
