// The six-line key of the rating colours at the right edge of the player view.
#pragma once

#include <cstdint>

#include "terminal/screen.h"

namespace varnatek {

// Writes the labels of the rating classes for rating_mode on rows 4 to 9,
// each in its class's colour, ending in column 79: the class names in
// reference mode (1), the percentage bounds otherwise. Leaves colour 9, the
// last label's, in effect.
void DrawRatingLegend(Screen& screen, std::uint8_t rating_mode);

}  // namespace varnatek
