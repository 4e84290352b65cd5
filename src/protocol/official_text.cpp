/*
 * Writes and reads the default station's day texts as date and text pairs. Both tests in
 * ApplyOfficialText come before its loop, so a refused answer changes no day, while an accepted
 * one replaces the dates as well as the texts.
 */
#include "protocol/official_text.h"

#include <cstdint>

#include "stations/default_station.h"
#include "text/field_list.h"
#include "text/windows1251.h"

namespace velmaro {

std::string EncodeOfficialText(const WeatherDays& days) {
    std::u16string text;
    for (const TWeather& day : days) text += day.Date + u"|" + day.Text + u"|";
    return ToWindows1251(text);
}

bool ApplyOfficialText(std::u16string_view officialTextResponse, std::string_view stationCode,
                       WeatherDays& days) {
    FieldList fields;
    SplitFields(fields, std::string(kOfficialTextSeparator), ToWindows1251(officialTextResponse));
    // Six fields would be just the three pairs; an empty answer is turned away here too.
    if (fields.Count <= 6) return false;
    if (FieldToInt(stationCode) != kDefaultStationNumber) return false;

    for (std::size_t d = 0; d < kForecastDays; ++d) {
        // Day 2 takes its date from field 4 and its text from field 5.
        const auto field = static_cast<std::int32_t>(2 * d);
        days[d].Date = ToWideText(FieldAt(fields, field));
        days[d].Text = ToWideText(FieldAt(fields, field + 1));
    }
    return true;
}

}  // namespace velmaro
