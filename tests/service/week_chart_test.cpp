// The week page's temperature chart read back from the page: no figure on a line, a
// point, another figure or the date axis, whatever the temperatures.
#include <algorithm>
#include <iostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "answers/week_page.h"
#include "provider/forecast_generator.h"

namespace velmaro::service {
namespace {

// SVG's y axis points down, so top is the smaller number. The comparisons are strict: boxes that
// only share an edge do not overlap.
struct Rect {
    double left, top, right, bottom;
    bool Overlaps(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct Point {
    double x, y;
};

// ReadChart leaves a height at 0 when its pattern finds nothing. The test then fails for a figure
// with a positive y, since its bottom is not less than 0.
struct Chart {
    std::vector<std::vector<Point>> lines;
    // Runs parallel to texts: figures[i] is the box around texts[i].
    std::vector<Rect> figures;
    std::vector<std::string> texts;
    double axis = 0;      // the baseline's height
    double datesTop = 0;  // where the dates' text begins
    double fontSize = 0;
};

// A figure's text as a browser draws it in a sans-serif font: digits and signs of
// up to 0.64 em, from the cap height down to the baseline.
Rect TextBox(double x, double y, std::size_t characters, double size) {
    // Three characters at size 10 give a half width of 9.6, so a box 19.2 wide that reaches 7.3
    // above the baseline y.
    const double half = 0.64 * size * double(characters) / 2;
    return {x - half, y - 0.73 * size, x + half, y};
}

Chart ReadChart(const std::string& page) {
    Chart chart;
    const std::string svg = page.substr(page.find("<svg"), page.find("</svg>") - page.find("<svg"));
    std::smatch match;
    // Must be read before the figures, whose boxes are computed from this size.
    if (std::regex_search(svg, match, std::regex(R"re(font-size="(\d+)")re")))
        chart.fontSize = std::stod(match[1]);
    const std::regex polyline(R"re(points="([^"]*)")re");
    const std::regex pair(R"(([-\d.]+),([-\d.]+))");
    for (std::sregex_iterator it(svg.begin(), svg.end(), polyline), end; it != end; ++it) {
        std::vector<Point> line;
        // A named copy, because the regex iterators below point into the string and need it to
        // outlive the loop.
        const std::string points = (*it)[1];
        for (std::sregex_iterator p(points.begin(), points.end(), pair), pend; p != pend; ++p)
            line.push_back({std::stod((*p)[1]), std::stod((*p)[2])});
        chart.lines.push_back(line);
    }
    // The fill attribute tells a figure from a date, whose pattern below has none.
    const std::regex figure(
        R"re(<text x="([-\d.]+)" y="([-\d.]+)" fill="[^"]+" text-anchor="middle">([^<]+)</text>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), figure), end; it != end; ++it) {
        const std::string text = (*it)[3];
        chart.texts.push_back(text);
        chart.figures.push_back(
            TextBox(std::stod((*it)[1]), std::stod((*it)[2]), text.size(), chart.fontSize));
    }
    // Only the first date is read, and its baseline stands for the whole row.
    const std::regex date(R"re(<text x="[-\d.]+" y="([-\d.]+)" text-anchor="middle">)re");
    if (std::regex_search(svg, match, date))
        chart.datesTop = std::stod(match[1]) - 0.73 * chart.fontSize;
    if (std::regex_search(svg, match, std::regex(R"re(<line x1="\d+" x2="\d+" y1="(\d+)")re")))
        chart.axis = std::stod(match[1]);
    return chart;
}

// Whether a line from a to b passes through the box (sampled finely).
bool Crosses(const Point& a, const Point& b, const Rect& box) {
    // Both ends are included. On a segment 200 units long the samples lie half a unit apart.
    for (int step = 0; step <= 400; ++step) {
        const double t = step / 400.0;
        const double x = a.x + (b.x - a.x) * t;
        const double y = a.y + (b.y - a.y) * t;
        if (x > box.left && x < box.right && y > box.top && y < box.bottom) return true;
    }
    return false;
}

// Replaces the generated temperatures with a random walk. The night moves by at most spread before
// each day, the first included: from -30 with spread 15, seven days can reach -135. The day is 0
// to 12 degrees above the night, so the two lines may touch but not swap.
std::vector<ForecastDay> Days(std::mt19937& random, int spread) {
    std::vector<ForecastDay> days = GenerateDays("27612", 55.83, LocalToday(), 7);
    std::uniform_int_distribution<int> base(-30, 30);
    std::uniform_int_distribution<int> step(-spread, spread);
    std::uniform_int_distribution<int> gap(0, 12);
    int night = base(random);
    for (ForecastDay& day : days) {
        night += step(random);
        day.nightTemp = night;
        day.dayTemp = night + gap(random);
    }
    return days;
}

TEST(WeekChart, NoFigureMeetsALinePointFigureOrTheAxis) {
    // A fixed seed lets a failing round be repeated.
    std::mt19937 random(20261219);
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        // Even rounds draw gentle weeks, odd rounds steep ones.
        const std::vector<ForecastDay> days = Days(random, round % 2 == 0 ? 4 : 15);
        const Chart chart = ReadChart(WeekPage("Москва", days, {}));
        // Without these two counts, a pattern that matched nothing would leave the loops below
        // with nothing to check.
        ASSERT_EQ(chart.lines.size(), 2u);
        ASSERT_EQ(chart.figures.size(), 2 * days.size());
        for (std::size_t i = 0; i < chart.figures.size(); ++i) {
            const Rect& box = chart.figures[i];
            const std::string what =
                "round " + std::to_string(round) + ", figure " + chart.texts[i];
            EXPECT_LT(box.bottom, chart.axis) << what;
            EXPECT_LT(box.bottom, chart.datesTop) << what;
            for (const auto& line : chart.lines) {
                // Written as p + 1 because size() - 1 would wrap around on an empty line.
                for (std::size_t p = 0; p + 1 < line.size(); ++p)
                    EXPECT_FALSE(Crosses(line[p], line[p + 1], box)) << what;
                for (const Point& point : line)
                    EXPECT_FALSE(point.x > box.left && point.x < box.right && point.y > box.top &&
                                 point.y < box.bottom)
                        << what;
            }
            // Starting at i + 1 compares each pair once and no box with itself.
            for (std::size_t j = i + 1; j < chart.figures.size(); ++j)
                EXPECT_FALSE(box.Overlaps(chart.figures[j])) << what << " and " << chart.texts[j];
            ++checked;
        }
        // Prints the first failing chart and stops, so later rounds do not bury it.
        if (HasFailure()) {
            const std::string page = WeekPage("Москва", days, {});
            std::cerr << page.substr(page.find("<svg"), page.find("</svg>") - page.find("<svg"))
                      << "\n";
            break;
        }
    }
    // 400 rounds of 7 days with 2 figures each make 5600.
    EXPECT_EQ(checked, 400 * 14);
}

}  // namespace
}  // namespace velmaro::service
