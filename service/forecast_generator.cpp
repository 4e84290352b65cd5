/*
 * Invents forecasts that repeat exactly for the same station code and date, and writes them out as
 * payload, official text or week page. GenerateDays calls GenerateDay for each date; that takes a
 * temperature curve from EstimatedLatitude and DayOfYear and draws the rest with Hash, so no
 * random state is kept between calls. The finished days then go to ForecastPayload, OfficialText
 * or WeekPage, which format what they are given and do not check how many days there are. The
 * clock is read in LocalToday alone, and its static mutex is the only changing state that threads
 * share.
 */
#include "forecast_generator.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <numbers>

#include "forecast/day_texts.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro::service {
namespace {

// Takes in one byte at a time, xor first and multiplication second, the product wrapping at 64
// bits. The seed changes the starting value, so one key can give a separate number for each
// quantity drawn.
std::uint64_t Hash(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = 1469598103934665603ULL ^ seed;
    for (const char c : text) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed, and the
        // result would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Roughly the latitude of a WMO block in Russia: the blocks run from the Arctic
// islands (20) to the Caucasus and the Far East south (37).
double EstimatedLatitude(std::string_view stationCode) {
    // Index 0 is block 20 and index 17 is block 37: a code that starts with 27 reads entry 7, 56
    // degrees. The table and the range check below have to change together.
    static constexpr double kBlockLatitude[] = {76, 72, 66, 64, 66, 64, 58, 56, 56,
                                                55, 53, 50, 48, 52, 50, 49, 48, 44};
    // Codes too short to name a block, like blocks outside the table, count as 56, the latitude at
    // which GenerateDay's corrections are zero.
    if (stationCode.size() < 2) return 56;
    const int block = (stationCode[0] - '0') * 10 + (stationCode[1] - '0');
    if (block < 20 || block > 37) return 56;
    return kBlockLatitude[block - 20];
}

// Counts from zero: 1 January gives 0, and 16 July gives 196 in a common year and 197 in a leap
// year.
int DayOfYear(std::chrono::year_month_day date) {
    using namespace std::chrono;
    return (sys_days{date} - sys_days{date.year() / January / 1}).count();
}

std::string Join(const std::vector<std::string>& fields, char separator) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text.push_back(separator);
        text += fields[i];
    }
    return text;
}

std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

// Covers element text and attributes in double quotes; an apostrophe passes unchanged. The bytes
// of multi-byte UTF-8 characters lie above 127, so going byte by byte cannot damage them.
std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '&': escaped += "&amp;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped.push_back(c);
        }
    }
    return escaped;
}

}  // namespace

std::chrono::year_month_day LocalToday() {
    // std::localtime shares one buffer between threads.
    static std::mutex clockMutex;
    // Held until the return expression has read the fields, because the pointer leads into the
    // shared buffer.
    const std::lock_guard lock(clockMutex);
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return std::chrono::year{local->tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

std::string IsoDate(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

GeneratedDay GenerateDay(std::string_view stationCode, std::chrono::year_month_day date) {
    const std::string key = std::string(stationCode) + "/" + IsoDate(date);
    // Draws from low to high, both included: roll(1, -3, 3) takes the hash modulo 7 and adds it to
    // -3. A seed repeats its draw within a day, so each quantity has its own; seed 8 appears in
    // three branches, of which at most one runs.
    const auto roll = [&](std::uint64_t seed, int low, int high) {
        return low + static_cast<int>(Hash(key, seed) % static_cast<std::uint64_t>(high - low + 1));
    };

    const double latitude = EstimatedLatitude(stationCode);
    // About +5 °C a year and 13 degrees of seasonal swing at Moscow's latitude,
    // colder and more extreme further north.
    const double annualMean = 5.0 - 0.95 * (latitude - 56.0);
    // Latitude 56 gives a mean of 5 and a swing of 13, so about 18 in mid-July and -8 in
    // mid-January. Latitude 76 gives -14 and 18, so about 4 and -32.
    const double amplitude = 13.0 + 0.25 * (latitude - 56.0);
    const double season = std::cos(2 * std::numbers::pi * (DayOfYear(date) - 196) / 365.0);

    GeneratedDay day;
    day.date = date;
    day.dayTemp = static_cast<int>(std::lround(annualMean + amplitude * season)) + roll(1, -3, 3);
    day.nightTemp = day.dayTemp - roll(2, 3, 9);
    day.precipChance = roll(3, 0, 10) * 10;
    day.windDir = roll(4, 0, 359);
    day.windSpeed = roll(5, 0, 12);
    day.nightPressure = roll(6, 738, 768);
    // A small step from the night's value instead of a second free draw, so the two differ by 3 at
    // most.
    day.dayPressure = day.nightPressure + roll(7, -3, 3);

    // Decided by the day temperature alone: a day of 1 with a night of -6 still gets its code from
    // kRain.
    const bool cold = day.dayTemp <= 0;
    // Tested first, so a cold day with wind 12 but a chance of 20 takes a dry code; 17 needs a
    // chance of 30 or more.
    if (day.precipChance <= 20) {
        static constexpr int kDry[] = {5, 6, 7, 16};
        day.condition = kDry[roll(8, 0, 3)];
    } else if (day.windSpeed >= 11 && cold) {
        day.condition = 17;
    } else if (cold) {
        static constexpr int kSnow[] = {2, 12, 13, 4};
        day.condition = kSnow[roll(8, 0, 3)];
    } else {
        static constexpr int kRain[] = {1, 3, 8, 9, 10, 11, 14, 15};
        day.condition = kRain[roll(8, 0, 7)];
    }
    return day;
}

std::vector<GeneratedDay> GenerateDays(std::string_view stationCode,
                                       std::chrono::year_month_day first, int count) {
    using namespace std::chrono;
    std::vector<GeneratedDay> result;
    // Adding to sys_days carries over the ends of months and years, so 31 January is followed by 1
    // February. A count of zero or less gives an empty list.
    for (int i = 0; i < count; ++i)
        result.push_back(GenerateDay(stationCode, year_month_day{sys_days{first} + days{i}}));
    return result;
}

std::string ForecastPayload(const std::vector<GeneratedDay>& days) {
    std::vector<std::string> fields;
    for (const GeneratedDay& d : days) {
        fields.push_back(IsoDate(d.date));
        // Values carry no names, so their order is part of the format: the date and these eight
        // make nine fields a day, 27 for three days.
        for (const int value : {d.nightTemp, d.dayTemp, d.condition, d.windDir, d.windSpeed,
                                d.precipChance, d.nightPressure, d.dayPressure})
            fields.push_back(std::to_string(value));
    }
    return EncodeBase64(Join(fields, ';'));
}

std::string OfficialText(const std::vector<GeneratedDay>& days) {
    std::u16string text;
    for (const GeneratedDay& d : days) {
        const std::string date = IsoDate(d.date);
        const std::string temps = std::to_string(d.nightTemp) + "..." + std::to_string(d.dayTemp);
        // Each text closes with its own bar, so dates and texts keep alternating from one day to
        // the next.
        text += FromUtf8(date) + u"|" + std::u16string(ConditionText(d.condition)) +
                u". Температура воздуха " + FromUtf8(temps) + u"°, ветер " +
                WindDirectionText(d.windDir) + u" " + NumberText(d.windSpeed) + u" м/с.|";
    }
    return ToWindows1251(text);
}

std::string WeekPage(std::string_view stationName, const std::vector<GeneratedDay>& days) {
    std::string rows;
    for (const GeneratedDay& d : days) {
        rows += "<tr><td>" + IsoDate(d.date) + "</td><td>" + Utf8(ConditionText(d.condition)) +
                "</td><td>" + std::to_string(d.nightTemp) + "…" + std::to_string(d.dayTemp) +
                " °C</td><td>" + Utf8(WindDirectionText(d.windDir)) + " " +
                std::to_string(d.windSpeed) + " м/с</td><td>" + std::to_string(d.precipChance) +
                " %</td></tr>\n";
    }
    return "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
           "<title>Прогноз на неделю</title></head><body>\n<h1>Прогноз на неделю: " +
           EscapeHtml(stationName) +
           "</h1>\n<table><tr><th>Дата</th><th>Погода</th><th>Температура</th><th>Ветер</th>"
           "<th>Осадки</th></tr>\n" +
           rows + "</table>\n</body></html>\n";
}

}  // namespace velmaro::service
