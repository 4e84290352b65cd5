#pragma once

#include <string_view>

#include "forecast/weather.h"
#include "text/field_list.h"

namespace velmaro {

// Decodes the service's Base64 forecast answer into days. An answer of fewer than
// 27 ";"-separated fields is rejected and leaves days untouched.
bool DecodeForecastPayload(std::u16string_view mainResponse, FieldList& payloadFields,
                           WeatherDays& days);

// Applies the official "date|text|..." answer when it has more than six fields and
// the station code is the default station's; otherwise days stay as they are.
bool ApplyOfficialText(std::u16string_view officialTextResponse, std::string_view stationCode,
                       FieldList& officialTextFields, WeatherDays& days);

}  // namespace velmaro
