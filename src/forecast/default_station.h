#pragma once

#include <cstdint>
#include <string_view>

namespace velmaro {

// Moscow: the station the program shows until the user picks another, and the one
// station the service also publishes an official forecast text for.
inline constexpr std::int32_t kDefaultStationNumber = 27612;
inline constexpr std::string_view kDefaultStationCode = "27612";
inline constexpr std::u16string_view kDefaultStationName = u"Москва";

static_assert(kDefaultStationCode == std::string_view("27612") && kDefaultStationNumber == 27612,
              "the station's number and its code are the same station");

}  // namespace velmaro
