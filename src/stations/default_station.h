#pragma once

#include <cstdint>
#include <string_view>

namespace velmaro {

// Moscow: the station the program shows until the user picks another, and the one
// station the service also publishes an official forecast text for.
inline constexpr std::string_view DefaultStationCode = "27612";
inline constexpr std::u16string_view DefaultStationName = u"Москва";

// The code read as a number, as the payload's station field is compared.
inline constexpr std::int32_t kDefaultStationNumber = [] {
    std::int32_t number = 0;
    for (const char digit : DefaultStationCode) number = number * 10 + (digit - '0');
    return number;
}();

}  // namespace velmaro
