/*
 * Fills the three forecast days from the service's two answers. DecodeForecastPayload unpacks the
 * Base64 answer into dates and numbers; ApplyOfficialText replaces the dates and sets the texts,
 * so it has to run second or its dates are overwritten. Both split into a FieldList the caller
 * owns, which is refilled even when the answer is rejected, and both return false before touching
 * days if there are too few fields.
 */
#include "forecast/payload_decoding.h"

#include <cstdint>

#include "stations/default_station.h"
#include "text/base64.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

constexpr std::int32_t kFieldsPerDay = 9;
constexpr std::int32_t kPayloadFields = 3 * kFieldsPerDay;

// Decoded bytes are read one character per byte (ISO-8859-1), then brought into the
// program's 8-bit form; the conversion stops at the first zero byte.
std::string PayloadText(std::u16string_view mainResponse) {
    const std::string bytes = DecodeBase64Lenient(mainResponse);
    std::u16string latin1(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        latin1[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return ToWindows1251(latin1);
}

}  // namespace

bool DecodeForecastPayload(std::u16string_view mainResponse, FieldList& payloadFields,
                           WeatherDays& days) {
    SplitFields(payloadFields, ";", PayloadText(mainResponse));
    if (payloadFields.Count < kPayloadFields) return false;

    for (std::int32_t d = 0; d < 3; ++d) {
        // With d counted from 0, day 2 starts at field 18, so its condition is field 21.
        const std::int32_t base = kFieldsPerDay * d;
        const auto number = [&](std::int32_t k) {
            return FieldToInt(FieldAt(payloadFields, base + k));
        };
        TWeather& day = days[static_cast<std::size_t>(d)];
        day.Date = ToWideText(FieldAt(payloadFields, base));
        day.NightTemp = number(1);
        day.DayTemp = number(2);
        day.Condition = number(3);
        day.WindDir = number(4);
        day.WindSpeed = number(5);
        day.PrecipChance = number(6);
        day.NightPressure = number(7);
        day.DayPressure = number(8);
    }
    return true;
}

bool ApplyOfficialText(std::u16string_view officialTextResponse, std::string_view stationCode,
                       FieldList& officialTextFields, WeatherDays& days) {
    SplitFields(officialTextFields, "|", ToWindows1251(officialTextResponse));
    // Three date and text pairs fill fields 0 to 5; at least one more field must follow, so
    // exactly six are refused.
    if (officialTextFields.Count <= 6) return false;
    // The official text belongs to one station; for another the days keep the dates they had.
    if (FieldToInt(stationCode) != kDefaultStationNumber) return false;

    for (std::int32_t d = 0; d < 3; ++d) {
        TWeather& day = days[static_cast<std::size_t>(d)];
        day.Date = ToWideText(FieldAt(officialTextFields, 2 * d));
        day.Text = ToWideText(FieldAt(officialTextFields, 2 * d + 1));
    }
    return true;
}

}  // namespace velmaro
