#pragma once

#include <string>
#include <string_view>

#include "protocol/weather.h"

namespace velmaro {

// The forecast payload: per day nine ";"-separated fields in this order, three days
// one after another, the whole Base64-encoded.
enum PayloadField : std::int32_t {
    kDateField,
    kNightTempField,
    kDayTempField,
    kConditionField,
    kWindDirField,
    kWindSpeedField,
    kPrecipChanceField,
    kNightPressureField,
    kDayPressureField,
    kFieldsPerDay,
};
inline constexpr std::string_view kPayloadSeparator = ";";

// The payload of the days, as the service sends it. Texts go as their
// Windows-1251 bytes; day texts are not part of it.
std::string EncodeForecastPayload(const WeatherDays& days);

// Decodes the service's Base64 forecast answer into days. An answer of fewer than
// 27 fields is rejected and leaves days untouched; the days' official texts are
// never touched.
bool DecodeForecastPayload(std::u16string_view mainResponse, WeatherDays& days);

}  // namespace velmaro
