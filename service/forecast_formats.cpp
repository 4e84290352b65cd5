/*
 * Turns a list of forecast days into what clients receive: two encoded texts for the program and
 * HTML pages for a browser. The encoded texts need at least kServedDays days, use the first
 * kServedDays and come back empty otherwise, while the week page takes a list of any length. That
 * page is joined from a head with its styles, a note on the origin, an SVG chart, a table and a
 * credit footer. The functions share no mutable state, and text from callers is escaped at the
 * point where it enters the markup.
 */
#include "forecast_formats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "forecast/day_texts.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "text/utf8.h"

namespace velmaro::service {
namespace {

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character never equal an ASCII
// one, so Cyrillic passes unchanged. The single quote is not replaced, so an attribute holding the
// result must be written in double quotes.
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

// Zero gets no sign: 5 gives "+5", 0 gives "0", and -3 keeps the minus from to_string.
std::string Signed(int value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// Each colour serves the line, its figures and its legend sample, so the three stay matched.
constexpr const char* kDayColour = "#b03a2e";
constexpr const char* kNightColour = "#1f5f9e";

// The format must take exactly two doubles, and the result is cut at 63 characters. The longest
// format here, the axis label's opening tag, gives about 47.
std::string Format(const char* format, double a, double b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

constexpr std::array<const char*, 7> kWeekdays = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

std::string MonthOf(std::chrono::year_month_day date) {
    return ToUtf8(MonthNameGenitive(static_cast<std::int32_t>(unsigned(date.month()))));
}

const char* WeekdayOf(std::chrono::year_month_day date) {
    // iso_encoding runs from 1 for Monday to 7 for Sunday, so subtracting 1 gives the index into
    // kWeekdays, which must stay Monday first.
    return kWeekdays[std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding() - 1];
}

// "пт, 18 декабря".
std::string DayAndDate(std::chrono::year_month_day date) {
    return std::string(WeekdayOf(date)) + ", " + std::to_string(unsigned(date.day())) + " " +
           MonthOf(date);
}

// Night and day temperatures of every day as two lines with their figures, a date
// axis below and a legend above.
std::string TemperatureChart(const std::vector<ForecastDay>& days) {
    if (days.empty()) return {};
    constexpr int kWidth = 560;
    constexpr int kHeight = 230;
    constexpr int kSide = 32;
    constexpr int kTop = 44;
    constexpr int kBottom = 40;
    int low = days.front().nightTemp;
    int high = days.front().dayTemp;
    // Both temperatures enter both bounds, because a night can be warmer than its day.
    for (const ForecastDay& d : days) {
        low = std::min({low, d.nightTemp, d.dayTemp});
        high = std::max({high, d.nightTemp, d.dayTemp});
    }
    // Equal temperatures throughout would make y divide by zero. Widening the range by one degree
    // puts the flat line at the bottom of the plot, y = 190.
    if (high == low) ++high;
    // Seven days give 496 / 6, about 82.7 units between points, from x = 32 to x = 528. A single
    // day has no interval to divide by and stands at the left edge.
    const double step = days.size() > 1 ? double(kWidth - 2 * kSide) / double(days.size() - 1) : 0;
    const auto x = [&](std::size_t i) { return kSide + step * double(i); };
    // SVG y grows downwards, so the highest temperature maps to kTop and the lowest to kHeight -
    // kBottom. With high 5 and low -3, a reading of 1 gives 44 + 4 * 146 / 8 = 117.
    const auto y = [&](int t) {
        return kTop + double(high - t) * (kHeight - kTop - kBottom) / double(high - low);
    };
    std::string night;
    std::string day;
    std::string figures;
    std::string axis;
    for (std::size_t i = 0; i < days.size(); ++i) {
        // The points attribute takes pairs separated by spaces; the trailing space does no harm.
        night += Format("%.1f,%.1f ", x(i), y(days[i].nightTemp));
        day += Format("%.1f,%.1f ", x(i), y(days[i].dayTemp));
        // The day figure sits 8 units above its point and the night figure 17 below, more because
        // y is the text's baseline and the glyphs rise from it.
        for (const auto& [t, colour, dy] : {std::tuple{days[i].dayTemp, kDayColour, -8},
                                            std::tuple{days[i].nightTemp, kNightColour, 17}})
            figures += Format("<text x=\"%.1f\" y=\"%.1f\"", x(i), y(t) + dy) + " fill=\"" +
                       colour + "\" text-anchor=\"middle\">" + Signed(t) + "</text>";
        const std::string label = WeekdayOf(days[i].date) + std::string(" ") +
                                  std::to_string(unsigned(days[i].date.day()));
        axis +=
            Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x(i), kHeight - 12.0) +
            label + "</text>";
    }
    const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
    // The axis line lies at 198, 8 units below the lowest possible point, and above the date
    // labels at 218.
    const std::string baseline = std::to_string(kHeight - kBottom + 8);
    // Figures come after the polylines because SVG paints in document order, which keeps the
    // numbers on top of the lines. The night line is dashed as well as coloured, so the two can be
    // told apart without colour.
    return "<figure><svg role=\"img\" aria-labelledby=\"chart-title\" viewBox=\"0 0 " + size +
           "\" font-size=\"17\"><title id=\"chart-title\">Температура ночью и днём по дням, "
           "°C</title>"
           "<line x1=\"" +
           std::to_string(kSide) + "\" x2=\"" + std::to_string(kWidth - kSide) + "\" y1=\"" +
           baseline + "\" y2=\"" + baseline + "\" stroke=\"#888\"/>" + axis + "<g><line x1=\"" +
           std::to_string(kSide) + "\" x2=\"" + std::to_string(kSide + 24) +
           "\" y1=\"14\" y2=\"14\" stroke=\"" + kDayColour + "\" stroke-width=\"3\"/><text x=\"" +
           std::to_string(kSide + 30) + "\" y=\"18\">днём</text><line x1=\"" +
           std::to_string(kSide + 90) + "\" x2=\"" + std::to_string(kSide + 114) +
           "\" y1=\"14\" y2=\"14\" stroke=\"" + kNightColour +
           "\" stroke-width=\"3\" stroke-dasharray=\"6 3\"/><text x=\"" +
           std::to_string(kSide + 120) +
           "\" y=\"18\">ночью</text></g>"
           "<polyline fill=\"none\" stroke=\"" +
           kDayColour + "\" stroke-width=\"2.5\" points=\"" + day +
           "\"/><polyline fill=\"none\" stroke=\"" + kNightColour +
           "\" stroke-width=\"2.5\" stroke-dasharray=\"6 3\" points=\"" + night + "\"/>" + figures +
           "</svg><figcaption>Температура воздуха, °C: днём (сплошная линия) и ночью "
           "(пунктир).</figcaption></figure>\n";
}

// Takes the title unescaped and leaves body open: the caller must close body and html. The narrow
// layout prints each cell's data-label before its value, since the table head is moved off the
// screen there.
std::string PageHead(std::string_view title) {
    return "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           EscapeHtml(title) +
           "</title><style>body{font-family:sans-serif;margin:1em auto;padding:0 .8em;"
           "max-width:46em;color:#1a1a1a;line-height:1.4}h1{font-size:1.4em}"
           "figure{margin:1em 0}svg{width:100%;height:auto;max-width:560px}"
           "figcaption,.note,footer{font-size:.9em;color:#444}"
           ".days{overflow-x:auto}table{border-collapse:collapse;min-width:100%}"
           "caption{text-align:left;font-weight:bold;padding:.3em 0}"
           "td,th{padding:.35em .6em;border-bottom:1px solid #ccc;text-align:left;"
           "vertical-align:middle}th[scope=row]{white-space:nowrap;font-weight:normal}"
           ".weather{display:inline-flex;align-items:center;gap:.4em}"
           ".generated{background:#fff3cd;border:1px solid #c9a227;padding:.5em .8em}"
           "footer{margin-top:1.5em}"
           // A narrow screen shows each day as a block of labelled lines.
           "@media (max-width:40em){thead{position:absolute;left:-9999px}"
           "table,tbody,tr,th,td{display:block}tr{border-bottom:1px solid #ccc;padding:.5em 0}"
           "td,th{border:0;padding:.1em 0}th[scope=row]{font-weight:bold}"
           "caption{display:block}td[data-label]::before{content:attr(data-label) \": "
           "\";color:#444}}"
           "</style></head><body>\n";
}

// "17 декабря, 15:04 по времени станции (UTC+3)".
std::string IssuedText(std::chrono::sys_seconds issued, int utcOffsetSeconds) {
    // Shifting the UTC time by the offset lets the calendar functions below yield the station's
    // own date and hour: 12:04 UTC with 10800 becomes 15:04.
    const auto local = issued + std::chrono::seconds(utcOffsetSeconds);
    const auto date = std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(local)};
    // Subtracting the floored day leaves a time from 00:00 up to 24:00, also for moments before
    // 1970.
    const std::chrono::hh_mm_ss time{local - std::chrono::floor<std::chrono::days>(local)};
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", int(time.hours().count()),
                  int(time.minutes().count()));
    const int minutes = utcOffsetSeconds / 60;
    // The sign is written apart and the hours come from the absolute value, so -12600 seconds, or
    // -210 minutes, gives "UTC−3" here and ":30" below.
    std::string zone =
        "UTC" + std::string(minutes < 0 ? "−" : "+") + std::to_string(std::abs(minutes) / 60);
    // Whole-hour zones stay short, as "UTC+3"; 20700 seconds is 345 minutes and gives "UTC+5:45".
    if (minutes % 60 != 0) {
        char part[8];
        std::snprintf(part, sizeof part, ":%02d", std::abs(minutes % 60));
        zone += part;
    }
    return std::to_string(unsigned(date.day())) + " " + MonthOf(date) + ", " + clock +
           " по времени станции (" + zone + ")";
}

}  // namespace

// Days beyond kServedDays are ignored. A caller must take an empty result as too few days, since
// nothing is encoded then.
std::string ForecastPayload(const std::vector<ForecastDay>& days) {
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

// Has the same minimum as ForecastPayload, but fills only the date and a ready sentence for each
// day.
std::string OfficialText(const std::vector<ForecastDay>& days) {
    if (days.size() < kServedDays) return {};
    WeatherDays served;
    for (std::size_t i = 0; i < kServedDays; ++i) {
        const ForecastDay& d = days[i];
        // Plain numbers without a plus sign, unlike the page: a night of -5 and a day of 2 read
        // "-5...2".
        const std::string temps = std::to_string(d.nightTemp) + "..." + std::to_string(d.dayTemp);
        served[i].Date = FromUtf8(IsoDate(d.date));
        served[i].Text = std::u16string(ConditionText(d.condition)) + u". Температура воздуха " +
                         FromUtf8(temps) + u"°, ветер " + WindDirectionText(d.windDir) + u" " +
                         NumberText(d.windSpeed) + u" м/с.";
    }
    return EncodeOfficialText(served);
}

// Pads to two digits, so code 3 gives "/pictures/condition-03.svg". The name has to match the path
// under which the pictures are served. Even the longest 32-bit value fits the buffer.
std::string PictureTarget(std::int32_t condition) {
    char name[40];
    std::snprintf(name, sizeof name, "/pictures/condition-%02d.svg", int(condition));
    return name;
}

std::string WeekPage(std::string_view stationName, const std::vector<ForecastDay>& days,
                     const ForecastOrigin& origin) {
    // Kept unescaped because PageHead and the h1 each escape it once; escaping it here would show
    // "&amp;" for an ampersand in the name.
    const std::string title = "Прогноз на неделю: " + std::string(stationName);
    std::string rows;
    for (const ForecastDay& d : days) {
        const std::string condition = ToUtf8(ConditionText(d.condition));
        // The picture's alt is empty because the condition's name follows as text, and a screen
        // reader would otherwise say it twice. An unknown chance of precipitation is spelled out
        // in its cell, so it stays distinct from a real 0 %.
        rows += "<tr><th scope=\"row\">" + DayAndDate(d.date) +
                "</th><td><span class=\"weather\"><img src=\"" + PictureTarget(d.condition) +
                "\" alt=\"\" width=\"40\" height=\"40\">" + EscapeHtml(condition) +
                "</span></td><td data-label=\"Температура\">" + Signed(d.nightTemp) + "…" +
                Signed(d.dayTemp) + " °C</td><td data-label=\"Ветер\">" +
                ToUtf8(WindDirectionText(d.windDir)) + " " + std::to_string(d.windSpeed) +
                " м/с</td><td data-label=\"Осадки\">" +
                (d.precipChance ? std::to_string(*d.precipChance) + " %" : "нет данных") +
                "</td><td data-label=\"Давление\">" + std::to_string(d.nightPressure) + "…" +
                std::to_string(d.dayPressure) + " мм рт. ст.</td></tr>\n";
    }
    std::string about;
    // The warning about generated numbers takes precedence over the time of issue: such a page
    // shows no time even when one is set. With neither, the note is left out.
    if (origin.generated) {
        about =
            "<p class=\"generated\"><strong>Числа на этой странице сгенерированы</strong> "
            "для проверки и показа программы: это не прогноз погоды.</p>\n";
    } else if (origin.issued) {
        about = "<p class=\"note\">Прогноз получен " +
                IssuedText(*origin.issued, origin.utcOffsetSeconds) + ".</p>\n";
    }
    std::string footer;
    // The credit's text decides whether there is a footer at all; the links and the licence alone
    // do not produce one.
    if (!origin.credit.text.empty()) {
        footer = "<footer><p><a href=\"" + EscapeHtml(origin.credit.link) + "\">" +
                 EscapeHtml(origin.credit.text) + "</a>, <a href=\"" +
                 EscapeHtml(origin.credit.licenceLink) + "\">" + EscapeHtml(origin.credit.licence) +
                 "</a>.</p><p>Изменено: давление пересчитано из гПа в мм рт. ст., коды погоды "
                 "ВМО заменены описаниями, температура и ветер округлены, давление взято в 03:00 "
                 "и 15:00 по времени станции.</p></footer>\n";
    }
    return PageHead(title) + "<h1>" + EscapeHtml(title) + "</h1>\n" + about +
           TemperatureChart(days) +
           "<div class=\"days\"><table><caption>Погода по дням</caption><thead><tr>"
           "<th scope=\"col\">День</th><th scope=\"col\">Погода</th>"
           "<th scope=\"col\">Температура ночью…днём</th><th scope=\"col\">Ветер</th>"
           "<th scope=\"col\">Вероятность осадков</th>"
           "<th scope=\"col\">Давление ночью…днём</th></tr></thead><tbody>\n" +
           rows + "</tbody></table></div>\n" + footer + "</body></html>\n";
}

// Uses the same head as the week page, so both share their styles, and closes the document itself.
// The message is plain text: markup in it would be shown literally.
std::string NoForecastPage(std::string_view message) {
    return PageHead("Прогноз на неделю") + "<p>" + EscapeHtml(message) + "</p>\n</body></html>\n";
}

}  // namespace velmaro::service
