/*
 * Turns three forecast days into the service's Base64 text and back. Encoding joins the fields in
 * PayloadField order, which decoding relies on to find each one by position. Decoding goes from
 * Base64 to bytes, to 8-bit text, to a field list, and writes to the days only once the field
 * count is known to suffice.
 */
#include "protocol/forecast_payload.h"

#include <cstdint>

#include "text/base64.h"
#include "text/field_list.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

// Three days of nine fields: 27.
constexpr std::int32_t kPayloadFields = static_cast<std::int32_t>(kForecastDays) * kFieldsPerDay;

// Decoded bytes are read one character per byte (ISO-8859-1), then brought into the
// program's 8-bit form; the conversion stops at the first zero byte.
std::string PayloadText(std::u16string_view mainResponse) {
    const std::string bytes = DecodeBase64Lenient(mainResponse);
    std::u16string latin1(bytes.size(), u'\0');
    // The step through unsigned char keeps bytes from 0x80 up positive: 0xCF becomes U+00CF, where
    // a signed char would widen to U+FFCF.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        latin1[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return ToWindows1251(latin1);
}

}  // namespace

std::string EncodeForecastPayload(const WeatherDays& days) {
    std::string text;
    for (std::size_t d = 0; d < kForecastDays; ++d) {
        const TWeather& day = days[d];
        // Separators go between days and not after the last, so the text carries 27 fields and 26
        // separators.
        if (d > 0) text += kPayloadSeparator;
        text += ToWindows1251(day.Date);
        for (const std::int32_t value :
             {day.NightTemp, day.DayTemp, day.Condition, day.WindDir, day.WindSpeed,
              day.PrecipChance, day.NightPressure, day.DayPressure})
            text += std::string(kPayloadSeparator) + std::to_string(value);
    }
    return EncodeBase64(text);
}

bool DecodeForecastPayload(std::u16string_view mainResponse, WeatherDays& days) {
    FieldList fields;
    SplitFields(fields, std::string(kPayloadSeparator), PayloadText(mainResponse));
    // Checked before the first assignment, so a short answer cannot leave the days half replaced.
    // Fields past the 27th are ignored.
    if (fields.Count < kPayloadFields) return false;

    for (std::size_t d = 0; d < kForecastDays; ++d) {
        // Day 1 starts at field 9, so its condition is field 9 + 3 = 12.
        const std::int32_t first = kFieldsPerDay * static_cast<std::int32_t>(d);
        const auto number = [&](PayloadField field) {
            return FieldToInt(FieldAt(fields, first + field));
        };
        TWeather& day = days[d];
        day.Date = ToWideText(FieldAt(fields, first + kDateField));
        day.NightTemp = number(kNightTempField);
        day.DayTemp = number(kDayTempField);
        day.Condition = number(kConditionField);
        day.WindDir = number(kWindDirField);
        day.WindSpeed = number(kWindSpeedField);
        day.PrecipChance = number(kPrecipChanceField);
        day.NightPressure = number(kNightPressureField);
        day.DayPressure = number(kDayPressureField);
    }
    return true;
}

}  // namespace velmaro
