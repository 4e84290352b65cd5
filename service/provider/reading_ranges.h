#pragma once

#include <cmath>

namespace velmaro::service {

// What each value of a provider's answer may be, in the units asked for: the Earth's
// records with a margin (-89.2 to 56.7 °C; 113 m/s; 870 hPa at sea level, a third of
// that on the highest summits, 1084 at most), and what the units allow.
struct Range {
    double low;
    double high;
    bool whole = false;  // a code, not a measure
};
inline constexpr Range kWeatherCodes{0, 99, true};
inline constexpr Range kTemperatures{-100, 70};
inline constexpr Range kWindSpeeds{0, 150};
inline constexpr Range kDirections{0, 360};
inline constexpr Range kPressures{300, 1100};
inline constexpr Range kChances{0, 100};

inline bool InRange(double value, Range range) {
    return std::isfinite(value) && value >= range.low && value <= range.high &&
           (!range.whole || value == std::floor(value));
}

}  // namespace velmaro::service
