#include "answers/week_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "answers/forecast_formats.h"
#include "answers/page_assets.h"
#include "answers/page_template.h"
#include "answers/routes.h"
#include "forecast/day_texts.h"
#include "text/utf8.h"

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

std::string Format(const char* format, double a, double b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

constexpr std::array<const char*, 7> kWeekdays = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

const char* WeekdayOf(std::chrono::year_month_day date) {
    return kWeekdays[std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding() - 1];
}

std::string MonthOf(std::chrono::year_month_day date) {
    return std::string(MonthNameGenitiveUtf8(static_cast<std::int32_t>(unsigned(date.month()))));
}

// "пт, 18 декабря".
std::string DayAndDate(std::chrono::year_month_day date) {
    return std::string(WeekdayOf(date)) + ", " + std::to_string(unsigned(date.day())) + " " +
           MonthOf(date);
}

constexpr const char* kDayColour = "#b03a2e";
constexpr const char* kNightColour = "#1f5f9e";

// Where the chart puts a day and a temperature. From the top: the legend, room for
// the day figures, the plot, room for the night figures, the baseline, the dates.
struct ChartScale {
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 270;
    static constexpr int kSide = 40;
    static constexpr int kTop = 50;
    static constexpr int kBottom = 72;
    static constexpr int kFontSize = 17;
    static constexpr double kBaseline = kHeight - 44.0;
    static constexpr double kDatesBaseline = kHeight - 14.0;

    explicit ChartScale(const std::vector<ForecastDay>& days) : count(days.size()) {
        low = days.front().nightTemp;
        high = days.front().dayTemp;
        for (const ForecastDay& d : days) {
            low = std::min({low, d.nightTemp, d.dayTemp});
            high = std::max({high, d.nightTemp, d.dayTemp});
        }
        if (high == low) ++high;
    }
    double X(std::size_t day) const {
        return count > 1 ? kSide + double(kWidth - 2 * kSide) / double(count - 1) * double(day)
                         : kSide;
    }
    double Y(int temperature) const {
        return kTop + double(high - temperature) * (kHeight - kTop - kBottom) / double(high - low);
    }

    std::size_t count;
    int low;
    int high;
};

// A box on the chart, and whether it meets a line from (x1, y1) to (x2, y2).
struct Box {
    double left, top, right, bottom;

    bool Meets(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Meets(double x1, double y1, double x2, double y2) const {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The segment's part within the box's columns, and where it is there.
        const double from = std::max(left, x1);
        const double to = std::min(right, x2);
        if (from > to) return false;
        const auto yAt = [&](double x) { return y1 + (y2 - y1) * (x - x1) / (x2 - x1); };
        const double a = x2 == x1 ? y1 : yAt(from);
        const double b = x2 == x1 ? y2 : yAt(to);
        return std::max(a, b) > top && std::min(a, b) < bottom;
    }
};

// The box a figure's text takes: wide enough for any sans-serif font's digits and
// signs, from the cap height above the baseline to the descent below it.
Box FigureBox(double x, double baseline, std::size_t characters) {
    const double half = 0.36 * ChartScale::kFontSize * double(characters);
    return {x - half, baseline - 0.8 * ChartScale::kFontSize, x + half,
            baseline + 0.25 * ChartScale::kFontSize};
}

// The chart's lines as segments, a point's surroundings included: figures keep off
// them.
struct ChartGeometry {
    std::vector<std::array<double, 4>> segments;
    std::vector<Box> taken;

    bool Free(const Box& box) const {
        if (box.left < 0 || box.right > ChartScale::kWidth || box.top < 22 ||
            box.bottom > ChartScale::kBaseline - 2)
            return false;
        for (const auto& [x1, y1, x2, y2] : segments)
            if (box.Meets(x1, y1, x2, y2)) return false;
        return std::none_of(taken.begin(), taken.end(),
                            [&](const Box& other) { return box.Meets(other); });
    }
};

// The lines of the chart: its baseline, the legend, and night and day as polylines.
std::string ChartLines(const std::vector<ForecastDay>& days, const ChartScale& scale) {
    std::string night;
    std::string day;
    for (std::size_t i = 0; i < days.size(); ++i) {
        night += Format("%.1f,%.1f ", scale.X(i), scale.Y(days[i].nightTemp));
        day += Format("%.1f,%.1f ", scale.X(i), scale.Y(days[i].dayTemp));
    }
    const auto number = [](double value) { return std::to_string(int(value)); };
    const std::string side = number(ChartScale::kSide);
    const std::string baseline = number(ChartScale::kBaseline);
    return "<line x1=\"" + side + "\" x2=\"" + number(ChartScale::kWidth - ChartScale::kSide) +
           "\" y1=\"" + baseline + "\" y2=\"" + baseline + "\" stroke=\"#888\"/>" +
           "<g><line x1=\"" + side + "\" x2=\"" + number(ChartScale::kSide + 24) +
           "\" y1=\"12\" y2=\"12\" stroke=\"" + kDayColour + "\" stroke-width=\"3\"/><text x=\"" +
           number(ChartScale::kSide + 30) + "\" y=\"17\">днём</text><line x1=\"" +
           number(ChartScale::kSide + 90) + "\" x2=\"" + number(ChartScale::kSide + 114) +
           "\" y1=\"12\" y2=\"12\" stroke=\"" + kNightColour +
           "\" stroke-width=\"3\" stroke-dasharray=\"6 3\"/><text x=\"" +
           number(ChartScale::kSide + 120) + "\" y=\"17\">ночью</text></g>" +
           "<polyline fill=\"none\" stroke=\"" + kDayColour + "\" stroke-width=\"2.5\" points=\"" +
           day + "\"/><polyline fill=\"none\" stroke=\"" + kNightColour +
           "\" stroke-width=\"2.5\" stroke-dasharray=\"6 3\" points=\"" + night + "\"/>";
}

// Where a figure goes: beside its point on the side its line keeps to (above the day
// line, below the night line), straight over or under the point or to its left or
// right, a row further out when those are taken, and only then on the other side: the
// first place free of the lines, the other figures and the axis.
Box PlaceFigure(double x, double y, std::size_t characters, bool above,
                const ChartGeometry& geometry) {
    const double size = ChartScale::kFontSize;
    const double over = y - 0.45 * size;   // a baseline with the text above the point
    const double under = y + 1.15 * size;  // one with the text below it
    const double aside = 0.36 * size * double(characters) + 0.5 * size;
    for (const bool upward : {above, !above}) {
        for (int row = 0; row < 3; ++row) {
            const double baseline = upward ? over - row * size : under + row * size;
            for (const double dx : {0.0, -aside, aside}) {
                const Box box = FigureBox(x + dx, baseline, characters);
                if (geometry.Free(box)) return box;
            }
        }
    }
    return FigureBox(x, above ? over : under, characters);
}

// Each day's two figures beside its points, and the date axis below.
std::string ChartLabels(const std::vector<ForecastDay>& days, const ChartScale& scale) {
    ChartGeometry geometry;
    for (const auto temperature : {&ForecastDay::dayTemp, &ForecastDay::nightTemp})
        for (std::size_t i = 0; i + 1 < days.size(); ++i)
            geometry.segments.push_back({scale.X(i), scale.Y(days[i].*temperature), scale.X(i + 1),
                                         scale.Y(days[i + 1].*temperature)});
    // Each point keeps a little room of its own, also where a single day has no line.
    for (std::size_t i = 0; i < days.size(); ++i)
        for (const int t : {days[i].dayTemp, days[i].nightTemp})
            geometry.taken.push_back(
                {scale.X(i) - 3, scale.Y(t) - 3, scale.X(i) + 3, scale.Y(t) + 3});
    std::string figures;
    std::string axis;
    for (std::size_t i = 0; i < days.size(); ++i) {
        for (const auto& [t, colour, above] :
             {std::tuple{days[i].dayTemp, kDayColour, true},
              std::tuple{days[i].nightTemp, kNightColour, false}}) {
            const std::string text = Signed(t);
            const Box box = PlaceFigure(scale.X(i), scale.Y(t), text.size(), above, geometry);
            geometry.taken.push_back(box);
            figures += Format("<text x=\"%.1f\" y=\"%.1f\"", (box.left + box.right) / 2,
                              box.bottom - 0.25 * ChartScale::kFontSize) +
                       " fill=\"" + colour + "\" text-anchor=\"middle\">" + text + "</text>";
        }
        axis += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", scale.X(i),
                       ChartScale::kDatesBaseline) +
                WeekdayOf(days[i].date) + " " + std::to_string(unsigned(days[i].date.day())) +
                "</text>";
    }
    return axis + figures;
}

// Night and day temperatures of every day as two lines with their figures, a date
// axis below and a legend above.
std::string TemperatureChart(const std::vector<ForecastDay>& days) {
    if (days.empty()) return {};
    const ChartScale scale(days);
    return "<figure><svg role=\"img\" aria-labelledby=\"chart-title\" viewBox=\"0 0 " +
           std::to_string(ChartScale::kWidth) + " " + std::to_string(ChartScale::kHeight) +
           "\" font-size=\"" + std::to_string(ChartScale::kFontSize) +
           "\"><title id=\"chart-title\">Температура ночью и днём по дням, "
           "°C</title>" +
           ChartLines(days, scale) + ChartLabels(days, scale) +
           "</svg><figcaption>Температура воздуха, °C: днём (сплошная линия) и ночью "
           "(пунктир).</figcaption></figure>\n";
}

// "17 декабря, 15:04 по времени станции (UTC+3)".
std::string IssuedText(std::chrono::sys_seconds issued, int utcOffsetSeconds) {
    const auto local = issued + std::chrono::seconds(utcOffsetSeconds);
    const auto date = std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(local)};
    const std::chrono::hh_mm_ss time{local - std::chrono::floor<std::chrono::days>(local)};
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", int(time.hours().count()),
                  int(time.minutes().count()));
    const int minutes = utcOffsetSeconds / 60;
    std::string zone =
        "UTC" + std::string(minutes < 0 ? "−" : "+") + std::to_string(std::abs(minutes) / 60);
    if (minutes % 60 != 0) {
        char part[8];
        std::snprintf(part, sizeof part, ":%02d", std::abs(minutes % 60));
        zone += part;
    }
    return std::to_string(unsigned(date.day())) + " " + MonthOf(date) + ", " + clock +
           " по времени станции (" + zone + ")";
}

std::string DayRow(const ForecastDay& d) {
    const std::string_view condition = ConditionTextUtf8(d.condition);
    return "<tr><th scope=\"row\">" + DayAndDate(d.date) +
           "</th><td><span class=\"weather\"><img src=\"" + PictureTarget(d.condition) +
           "\" alt=\"\" width=\"40\" height=\"40\">" + EscapeHtml(condition) +
           "</span></td><td data-label=\"Температура\">" + Signed(d.nightTemp) + "…" +
           Signed(d.dayTemp) + " °C</td><td data-label=\"Ветер\">" + ToUtf8(WindText(d, u"")) +
           "</td><td data-label=\"Осадки\">" +
           (d.precipChance ? std::to_string(*d.precipChance) + " %" : "нет данных") +
           "</td><td data-label=\"Давление\">" + std::to_string(d.nightPressure) + "…" +
           std::to_string(d.dayPressure) + " мм рт. ст.</td></tr>\n";
}

// What the page says of its numbers: that they are generated, or when they came.
std::string AboutTheNumbers(const ForecastOrigin& origin) {
    if (origin.generated)
        return "<p class=\"generated\"><strong>Числа на этой странице сгенерированы</strong> "
               "для проверки и показа программы: это не прогноз погоды.</p>\n";
    if (origin.issued)
        return "<p class=\"note\">Прогноз получен " +
               IssuedText(*origin.issued, origin.utcOffsetSeconds) + ".</p>\n";
    return {};
}

// Whose data it is and what was changed in it, as its licence asks.
std::string CreditFooter(const DataCredit& credit) {
    if (credit.text.empty()) return {};
    return "<footer><p><a href=\"" + EscapeHtml(credit.link) + "\">" + EscapeHtml(credit.text) +
           "</a>, <a href=\"" + EscapeHtml(credit.licenceLink) + "\">" +
           EscapeHtml(credit.licence) + "</a>.</p><p>Изменено: " + EscapeHtml(credit.changes) +
           "</p></footer>\n";
}

}  // namespace

std::string PictureTarget(std::int32_t condition) {
    char name[24];
    std::snprintf(name, sizeof name, "condition-%02d.svg", int(condition));
    return std::string(kPicturesPath) + name;
}

std::string WeekPage(std::string_view stationName, const std::vector<ForecastDay>& days,
                     const ForecastOrigin& origin) {
    std::string rows;
    for (const ForecastDay& d : days) rows += DayRow(d);
    return FillTemplate(WeekPageTemplate(),
                        {{"title", EscapeHtml("Прогноз на неделю: " + std::string(stationName))},
                         {"style", std::string(PageStyle())},
                         {"about", AboutTheNumbers(origin)},
                         {"chart", TemperatureChart(days)},
                         {"rows", rows},
                         {"footer", CreditFooter(origin.credit)}});
}

std::string NoForecastPage(std::string_view stationName, std::string_view message,
                           std::string_view advice) {
    const std::string title =
        "Прогноз на неделю" + (stationName.empty() ? "" : ": " + std::string(stationName));
    return FillTemplate(MessagePageTemplate(), {{"title", EscapeHtml(title)},
                                                {"style", std::string(PageStyle())},
                                                {"message", EscapeHtml(message)},
                                                {"advice", EscapeHtml(advice)}});
}

}  // namespace velmaro::service
