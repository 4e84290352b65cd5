#include "forecast_formats.h"

#include <algorithm>
#include <cstdio>

#include "forecast/day_texts.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro::service {
namespace {

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return escaped;
}

std::string Signed(int value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// Night and day temperatures of every day as two polylines, with the day's figures.
std::string TemperatureChart(const std::vector<ForecastDay>& days) {
    if (days.empty()) return {};
    constexpr int kWidth = 560;
    constexpr int kHeight = 180;
    constexpr int kMargin = 28;
    int low = days.front().nightTemp;
    int high = days.front().dayTemp;
    for (const ForecastDay& d : days) {
        low = std::min({low, d.nightTemp, d.dayTemp});
        high = std::max({high, d.nightTemp, d.dayTemp});
    }
    if (high == low) ++high;
    const double step =
        days.size() > 1 ? double(kWidth - 2 * kMargin) / double(days.size() - 1) : 0;
    const auto x = [&](std::size_t i) { return kMargin + step * double(i); };
    const auto y = [&](int t) {
        return kMargin + double(high - t) * (kHeight - 2 * kMargin) / double(high - low);
    };
    const auto point = [](double px, double py) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f,%.1f ", px, py);
        return std::string(text);
    };
    std::string night;
    std::string day;
    std::string labels;
    for (std::size_t i = 0; i < days.size(); ++i) {
        night += point(x(i), y(days[i].nightTemp));
        day += point(x(i), y(days[i].dayTemp));
        for (const auto& [t, colour, dy] : {std::tuple{days[i].dayTemp, "#c0392b", -8},
                                            std::tuple{days[i].nightTemp, "#2c6fbb", 16}}) {
            char text[160];
            std::snprintf(
                text, sizeof text,
                "<text x=\"%.1f\" y=\"%.1f\" fill=\"%s\" text-anchor=\"middle\">%s</text>", x(i),
                y(t) + dy, colour, Signed(t).c_str());
            labels += text;
        }
    }
    return "<svg role=\"img\" aria-label=\"Температура ночью и днём\" width=\"" +
           std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " +
           std::to_string(kWidth) + " " + std::to_string(kHeight) +
           "\" font-size=\"12\"><polyline fill=\"none\" stroke=\"#c0392b\" stroke-width=\"2\" "
           "points=\"" +
           day +
           "\"/><polyline fill=\"none\" stroke=\"#2c6fbb\" stroke-width=\"2\" "
           "points=\"" +
           night + "\"/>" + labels + "</svg>\n";
}

std::string PageHead(std::string_view title) {
    return "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
           EscapeHtml(title) +
           "</title><style>body{font-family:sans-serif;margin:1.5em}"
           "table{border-collapse:collapse}td,th{padding:.3em .8em;border-bottom:1px solid #ddd;"
           "text-align:left}footer{margin-top:1.5em;font-size:.9em;color:#555}</style></head>"
           "<body>\n";
}

}  // namespace

std::string ForecastPayload(const std::vector<ForecastDay>& days) {
    if (days.size() < kServedDays) return {};
    std::string text;
    for (std::size_t i = 0; i < kServedDays; ++i) {
        const ForecastDay& d = days[i];
        if (i > 0) text.push_back(';');
        text += IsoDate(d.date);
        // The payload has no mark for an unknown chance of precipitation: it carries 0.
        for (const int value : {d.nightTemp, d.dayTemp, d.condition, d.windDir, d.windSpeed,
                                d.precipChance.value_or(0), d.nightPressure, d.dayPressure})
            text += ";" + std::to_string(value);
    }
    return EncodeBase64(text);
}

std::string OfficialText(const std::vector<ForecastDay>& days) {
    if (days.size() < kServedDays) return {};
    std::u16string text;
    for (std::size_t i = 0; i < kServedDays; ++i) {
        const ForecastDay& d = days[i];
        const std::string temps = std::to_string(d.nightTemp) + "..." + std::to_string(d.dayTemp);
        text += FromUtf8(IsoDate(d.date)) + u"|" + std::u16string(ConditionText(d.condition)) +
                u". Температура воздуха " + FromUtf8(temps) + u"°, ветер " +
                WindDirectionText(d.windDir) + u" " + NumberText(d.windSpeed) + u" м/с.|";
    }
    return ToWindows1251(text);
}

std::string WeekPage(std::string_view stationName, const std::vector<ForecastDay>& days,
                     const DataCredit& credit) {
    std::string rows;
    for (const ForecastDay& d : days) {
        rows += "<tr><td>" + IsoDate(d.date) + "</td><td>" + ToUtf8(ConditionText(d.condition)) +
                "</td><td>" + Signed(d.nightTemp) + "…" + Signed(d.dayTemp) + " °C</td><td>" +
                ToUtf8(WindDirectionText(d.windDir)) + " " + std::to_string(d.windSpeed) +
                " м/с</td><td>" +
                (d.precipChance ? std::to_string(*d.precipChance) + " %" : "нет данных") +
                "</td><td>" + std::to_string(d.nightPressure) + "…" +
                std::to_string(d.dayPressure) + " мм рт. ст.</td></tr>\n";
    }
    std::string footer;
    if (!credit.text.empty()) {
        footer = "<footer><a href=\"" + EscapeHtml(credit.link) + "\">" + EscapeHtml(credit.text) +
                 "</a>, <a href=\"" + EscapeHtml(credit.licenceLink) + "\">" +
                 EscapeHtml(credit.licence) + "</a></footer>\n";
    }
    return PageHead("Прогноз на неделю") + "<h1>Прогноз на неделю: " + EscapeHtml(stationName) +
           "</h1>\n" + TemperatureChart(days) +
           "<table><tr><th>Дата</th><th>Погода</th><th>Температура</th><th>Ветер</th>"
           "<th>Осадки</th><th>Давление</th></tr>\n" +
           rows + "</table>\n" + footer + "</body></html>\n";
}

std::string NoForecastPage(std::string_view message) {
    return PageHead("Прогноз на неделю") + "<p>" + EscapeHtml(message) + "</p>\n</body></html>\n";
}

}  // namespace velmaro::service
