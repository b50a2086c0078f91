// The rating of a result: the fixed thresholds of the internal levels and the
// internal total, the percentage of a time against a reference time, and the
// comparison cell that the views show beside the times.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "times/slots.h"

namespace varnatek {

// A row for each internal level and one for the internal total.
inline constexpr int kRatingRowCount = kInternalLevelCount + 1;
inline constexpr int kRatingClassCount = 6;  // WCls, Pro, Good, OK, Beg, Lame

// RatingMode values: judge by the percentage of the reference time, or by the
// thresholds of RatingTable where a row exists.
inline constexpr std::uint8_t kPercentageMode = 0;
inline constexpr std::uint8_t kReferenceMode = 1;

// The colour of each rating class, best first.
inline constexpr std::array<std::uint8_t, kRatingClassCount> kRatingColours = {10, 2, 14, 12, 3, 9};

// The legend's label of each class, best first, by RatingMode: the upper
// percentage of the class in percentage mode, its name in reference mode.
inline constexpr std::array<std::array<std::string_view, kRatingClassCount>, 2> kRatingLabels = {{
    {"-110%", "-125%", "-150%", "-175%", "-200%", "201%-"},
    {"WCls", "Pro ", "Good", "OK  ", "Beg ", "Lame"},
}};

// Upper bounds, inclusive, of the classes WCls, Pro, Good, OK and Beg in
// hundredths; a time above the fifth is Lame. Rows 0 to 53 rate the internal
// levels 1 to 54 (level indices 0 to 53), row 54 the internal total. The
// thresholds rise strictly along every row. A Beg bound of 59999 is the
// largest time below ten minutes.
inline constexpr std::array<std::array<std::uint32_t, 5>, kRatingRowCount> RatingTable = {{
    {1442, 1457, 1475, 1578, 1672},            // level 1
    {1699, 1716, 1776, 1883, 2071},            // level 2
    {1995, 2047, 2098, 2223, 2526},            // level 3
    {3229, 3410, 3581, 3939, 4333},            // level 4
    {2293, 2391, 2511, 2762, 3038},            // level 5
    {3550, 3692, 4615, 5077, 9138},            // level 6
    {3680, 3790, 3980, 4378, 5691},            // level 7
    {2280, 2364, 2510, 2812, 3655},            // level 8
    {6678, 6945, 7640, 8480, 11024},           // level 9
    {1400, 1501, 3665, 3994, 4593},            // level 10
    {2790, 2902, 3105, 3415, 3757},            // level 11
    {2353, 2424, 2581, 2813, 3095},            // level 12
    {1852, 1945, 2120, 2310, 2772},            // level 13
    {1890, 1975, 2153, 2368, 2605},            // level 14
    {6937, 7249, 7720, 8106, 9728},            // level 15
    {9655, 10089, 10998, 11998, 14398},        // level 16
    {5967, 6086, 6634, 7298, 8757},            // level 17
    {4773, 4940, 5236, 5603, 6163},            // level 18
    {4141, 4431, 4830, 5313, 6375},            // level 19
    {6961, 7239, 7891, 8680, 9982},            // level 20
    {1575, 1638, 1851, 2221, 2999},            // level 21
    {4347, 4499, 4814, 5536, 6367},            // level 22
    {5035, 5337, 6031, 6936, 7976},            // level 23
    {6302, 6617, 7477, 8599, 9889},            // level 24
    {2637, 2769, 3046, 3503, 3993},            // level 25
    {2903, 3048, 3353, 3856, 4396},            // level 26
    {3994, 4194, 4529, 5186, 9335},            // level 27
    {5692, 5977, 6455, 7100, 8094},            // level 28
    {5231, 6016, 7640, 8786, 10543},           // level 29
    {3476, 3528, 3705, 3964, 4360},            // level 30
    {9046, 9507, 10173, 11394, 13672},         // level 31
    {4483, 4564, 4678, 5099, 5609},            // level 32
    {7537, 8891, 11540, 16951, 59999},         // level 33
    {3927, 4025, 4387, 5002, 6002},            // level 34
    {16037, 17268, 21062, 23933, 35900},       // level 35
    {6647, 7112, 7752, 8628, 10354},           // level 36
    {6174, 6811, 7923, 9111, 11389},           // level 37
    {3460, 3529, 3688, 3983, 8763},            // level 38
    {4647, 4926, 5345, 6093, 7311},            // level 39
    {9099, 9383, 9946, 10841, 12359},          // level 40
    {4231, 4379, 4708, 5131, 5850},            // level 41
    {5351, 5538, 6028, 6933, 7903},            // level 42
    {6211, 6500, 6825, 7644, 8715},            // level 43
    {1689, 2234, 3668, 3962, 4398},            // level 44
    {3350, 3419, 3515, 4499, 4994},            // level 45
    {6720, 7186, 7923, 9929, 59999},           // level 46
    {2673, 3132, 5950, 10115, 59999},          // level 47
    {5670, 6686, 8358, 9194, 59999},           // level 48
    {4403, 4728, 5225, 5956, 8934},            // level 49
    {6222, 6543, 6870, 7901, 59999},           // level 50
    {5751, 6144, 6574, 7560, 59999},           // level 51
    {2687, 2885, 3115, 3614, 5963},            // level 52
    {1853, 1890, 2032, 2235, 3129},            // level 53
    {11714, 12331, 14181, 19144, 59999},       // level 54
    {255607, 275997, 298938, 351332, 420000},  // internal total
}};

// A comparison cell: the difference text, the percentage of the time against
// the reference, and the colour of its rating class. No colour (a time is
// missing) means the cell is written in the colour already in effect.
struct ResultCell {
  std::string difference;
  std::int16_t percentage;
  std::optional<std::uint8_t> colour;
};

// Rates time against reference on the level index (0 to 89 a level, 90 the
// internal total, 91 the OLP total, 92 the player view's grand total). In
// reference mode the internal levels and the internal total are rated by
// RatingTable; everything else is rated by the percentage.
ResultCell FormatResultCell(std::uint32_t time, std::uint32_t reference, std::uint8_t level,
                            std::uint8_t rating_mode);

// time * 100 / reference, truncated; a quotient that does not fit the
// percentage's 16 bits is held at 32767. reference must not be 0.
std::int16_t Percentage(std::uint32_t time, std::uint32_t reference);

}  // namespace varnatek
