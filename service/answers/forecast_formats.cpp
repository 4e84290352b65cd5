/*
 * Turns forecast days into the payload and the official text. Both functions copy the first
 * kServedDays days into a WeatherDays and leave the encoding to the protocol code. WindText words
 * the wind for the official text and for the rows of the week page.
 */
#include "answers/forecast_formats.h"

#include "forecast/day_texts.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "text/utf8.h"

namespace velmaro::service {

std::string ForecastPayload(const std::vector<ForecastDay>& days) {
    // Checked before the loop indexes days up to kServedDays - 1; later days are left out.
    if (days.size() < kServedDays) return {};
    WeatherDays served;
    for (std::size_t i = 0; i < kServedDays; ++i) {
        const ForecastDay& d = days[i];
        // The payload has no mark for an unknown chance of precipitation: it carries 0.
        served[i] = {FromUtf8(IsoDate(d.date)),
                     d.nightTemp,
                     d.dayTemp,
                     d.condition,
                     d.windDir,
                     d.windSpeed,
                     d.precipChance.value_or(0),
                     d.nightPressure,
                     d.dayPressure,
                     {}};
    }
    return EncodeForecastPayload(served);
}

std::u16string WindText(const ForecastDay& day, std::u16string_view lead) {
    if (day.windSpeed == 0) return u"штиль";
    return std::u16string(lead) + WindDirectionText(day.windDir) + u" " +
           NumberText(day.windSpeed) + u" м/с";
}

std::string OfficialText(const std::vector<ForecastDay>& days) {
    if (days.size() < kServedDays) return {};
    WeatherDays served;
    for (std::size_t i = 0; i < kServedDays; ++i) {
        const ForecastDay& d = days[i];
        // A positive number gets no plus sign: -3 at night and 4 by day give "-3...4".
        const std::string temps = std::to_string(d.nightTemp) + "..." + std::to_string(d.dayTemp);
        served[i].Date = FromUtf8(IsoDate(d.date));
        served[i].Text = std::u16string(ConditionText(d.condition)) + u". Температура воздуха " +
                         FromUtf8(temps) + u"°, " + WindText(d, u"ветер ") + u".";
    }
    return EncodeOfficialText(served);
}

}  // namespace velmaro::service
