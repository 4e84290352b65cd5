#pragma once

#include <cstdint>

namespace velmaro {

// The weather conditions a forecast day names by code: each picks the day's pictogram
// (assets/pictograms/condition-NN.svg) and its words. Other codes show neither.
enum Condition : std::int32_t {
    kCloudyRain = 1,
    kCloudySnow,
    kCloudyRainPossibleHail,
    kCloudyPrecipitation,
    kCloudyDry,
    kPartlyCloudyDry,
    kFewCloudsDry,
    kCloudyThunderstorm,
    kPartlyCloudyRain,
    kPartlyCloudyLightRain,
    kCloudyLightRain,
    kPartlyCloudyLightSnow,
    kCloudyLightSnow,
    kPartlyCloudyLightPrecipitation,
    kCloudyLightPrecipitation,
    kCloudyNoMuchPrecipitation,
    kBlizzard,
};

// The last code; CMake reads this line to find the pictograms.
inline constexpr std::int32_t kConditionCount = 17;
static_assert(kConditionCount == kBlizzard);

inline constexpr bool IsCondition(std::int32_t code) {
    return code >= 1 && code <= kConditionCount;
}

}  // namespace velmaro
