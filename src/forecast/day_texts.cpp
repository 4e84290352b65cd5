#include "forecast/day_texts.h"

#include <array>
#include <chrono>
#include <string>

#include "text/field_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

// Characters first..first+count-1 (counted from 1), cut short at the end of the text.
std::u16string_view DatePart(std::u16string_view date, std::size_t first, std::size_t count) {
    // substr throws when the start lies past the end, so a date too short for this part gives an
    // empty view instead.
    if (first - 1 >= date.size()) return {};
    return date.substr(first - 1, count);
}

// For 2024-03-08 the three parts are 2024, 03 and 08, leading zeros kept; the separators are
// skipped unchecked.
std::u16string_view YearPart(std::u16string_view date) { return DatePart(date, 1, 4); }
std::u16string_view MonthPart(std::u16string_view date) { return DatePart(date, 6, 2); }
std::u16string_view DayPart(std::u16string_view date) { return DatePart(date, 9, 2); }

std::int32_t PartNumber(std::u16string_view part) { return FieldToInt(ToWindows1251(part)); }

// The pieces are views, often of temporary strings; those live until the caller's full expression
// ends, by which time their text has been copied.
std::u16string Concat(std::initializer_list<std::u16string_view> pieces) {
    std::u16string text;
    for (const auto piece : pieces) text.append(piece);
    return text;
}

}  // namespace

std::u16string_view MonthNameGenitive(std::int32_t month) {
    if (month < 1 || month > 12) return {};
    return MonthNamesGenitive[static_cast<std::size_t>(month - 1)];
}

std::u16string_view ConditionText(std::int32_t condition) {
    if (!IsCondition(condition)) return {};
    return ConditionTexts[static_cast<std::size_t>(condition - 1)];
}

namespace {

// Each of `words` in UTF-8, in the same order.
template <std::size_t N>
std::array<std::string, N> InUtf8(const std::array<std::u16string_view, N>& words) {
    std::array<std::string, N> converted;
    for (std::size_t i = 0; i < N; ++i) converted[i] = ToUtf8(std::u16string(words[i]));
    return converted;
}

}  // namespace

std::string_view MonthNameGenitiveUtf8(std::int32_t month) {
    static const auto names = InUtf8(MonthNamesGenitive);
    if (month < 1 || month > 12) return {};
    return names[static_cast<std::size_t>(month - 1)];
}

std::string_view ConditionTextUtf8(std::int32_t condition) {
    static const auto texts = InUtf8(ConditionTexts);
    if (!IsCondition(condition)) return {};
    return texts[static_cast<std::size_t>(condition - 1)];
}

std::u16string NumberText(std::int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string WindDirectionText(std::int32_t degrees) {
    const double d = degrees;
    if (degrees < 0 || degrees > 360) return {};
    // North spans the wrap at 360, hence the "or": 338 to 360 and 0 to 22. The other sectors
    // follow in steps of 45, so 23 to 67 is north-east. Whole degrees cannot land on a half, so
    // the mix of < and <= changes nothing.
    if (d >= 337.5 || d <= 22.5) return std::u16string(WindDirectionNames[0]);
    if (d < 67.5) return std::u16string(WindDirectionNames[1]);
    if (d <= 112.5) return std::u16string(WindDirectionNames[2]);
    if (d < 157.5) return std::u16string(WindDirectionNames[3]);
    if (d <= 202.5) return std::u16string(WindDirectionNames[4]);
    if (d < 247.5) return std::u16string(WindDirectionNames[5]);
    if (d <= 292.5) return std::u16string(WindDirectionNames[6]);
    return std::u16string(WindDirectionNames[7]);
}

std::u16string WindSpeedText(std::int32_t metresPerSecond) {
    // A speed of zero or less leaves just the full stop that ends the wind sentence.
    if (metresPerSecond <= 0) return u".";
    return Concat({u" ", NumberText(metresPerSecond), u" м/с."});
}

std::u16string LongDateText(std::u16string_view date, const WeekdayNameFunction& weekdayName) {
    using namespace std::chrono;
    const std::int32_t yearNumber = PartNumber(YearPart(date));
    const std::int32_t monthNumber = PartNumber(MonthPart(date));
    const std::int32_t dayNumber = PartNumber(DayPart(date));
    // The ranges are checked before the chrono types are built, since month and day hold only
    // small unsigned values and a larger number could turn into a valid one.
    if (yearNumber < 1 || yearNumber > 9999 || monthNumber < 1 || monthNumber > 12 ||
        dayNumber < 1 || dayNumber > 31)
        throw DateEncodeError();
    const year_month_day calendarDate{year{yearNumber}, month{static_cast<unsigned>(monthNumber)},
                                      day{static_cast<unsigned>(dayNumber)}};
    // Catches a day the month lacks, such as 30 February or 29 February 2023.
    if (!calendarDate.ok()) throw DateEncodeError();

    const auto isoWeekday = static_cast<int>(weekday{sys_days{calendarDate}}.iso_encoding());
    return Concat(
        {weekdayName(isoWeekday), u", ", DayPart(date), u" ", MonthNameGenitive(monthNumber)});
}

std::u16string ShortDateText(std::u16string_view date) {
    return Concat({DayPart(date), u" ", MonthNameGenitive(PartNumber(MonthPart(date)))});
}

std::u16string DayText(const TWeather& day, const WeekdayNameFunction& weekdayName) {
    // An invalid date throws from this call, so no partial text comes back.
    return Concat({LongDateText(day.Date, weekdayName),
                   u": ",
                   ConditionText(day.Condition),
                   u"\n",
                   u"Температура днём ",
                   NumberText(day.DayTemp),
                   u"°, ночью ",
                   NumberText(day.NightTemp),
                   u"°. Ветер ",
                   WindDirectionText(day.WindDir),
                   WindSpeedText(day.WindSpeed),
                   u"\n",
                   u"Атмосферное давление ночью ",
                   NumberText(day.NightPressure),
                   u" мм рт.ст., днём ",
                   NumberText(day.DayPressure),
                   u" мм рт.ст.",
                   u"\n",
                   u"Вероятность осадков ",
                   NumberText(day.PrecipChance),
                   u"%"});
}

std::u16string OfficialDayText(const TWeather& day) {
    return Concat({ShortDateText(day.Date), u" ", day.Text});
}

}  // namespace velmaro
