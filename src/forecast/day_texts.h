#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "protocol/conditions.h"
#include "protocol/weather.h"

namespace velmaro {

inline constexpr std::array<std::u16string_view, 12> MonthNamesGenitive = {
    u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
    u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// The words of condition code c (protocol/conditions.h) are entry c - 1.
inline constexpr auto ConditionTexts = std::to_array<std::u16string_view>(
    {u"Облачно, дождь", u"Облачно, снег", u"Облачно, дождь, возможен град", u"Облачно, осадки",
     u"Облачно, без осадков", u"Переменная облачность, без осадков", u"Малооблачно, без осадков",
     u"Облачно, дождь с грозой", u"Переменная облачность, дождь",
     u"Переменная облачность, небольшой дождь", u"Облачно, небольшой дождь",
     u"Переменная облачность, небольшой снег", u"Облачно, небольшой снег",
     u"Переменная облачность, небольшие осадки", u"Облачно, небольшие осадки",
     u"Облачно, без существенных осадков", u"Метель"});
static_assert(ConditionTexts.size() == kConditionCount);

// From north, clockwise.
inline constexpr std::array<std::u16string_view, 8> WindDirectionNames = {
    u"северный", u"северо-восточный", u"восточный", u"юго-восточный",
    u"южный",    u"юго-западный",     u"западный",  u"северо-западный"};

// Raised for a date that is not a valid calendar date. Its text is the one the error
// box has always shown; kept so.
class DateEncodeError : public std::runtime_error {
public:
    DateEncodeError() : std::runtime_error("Invalid argument to date encode") {}
};

// The locale's abbreviated weekday name; 1 is Monday, 7 is Sunday (ISO numbering).
using WeekdayNameFunction = std::function<std::u16string(int isoWeekday)>;

// Empty outside 1..12: only the official text can carry such a month.
std::u16string_view MonthNameGenitive(std::int32_t month);
// Empty outside 1..kConditionCount: the day then shows no picture and no condition words.
std::u16string_view ConditionText(std::int32_t condition);

// The same words in UTF-8, for the service's pages: converted once, at the first call.
std::string_view MonthNameGenitiveUtf8(std::int32_t month);
std::string_view ConditionTextUtf8(std::int32_t condition);

std::u16string NumberText(std::int32_t value);
std::u16string WindDirectionText(std::int32_t degrees);
std::u16string WindSpeedText(std::int32_t metresPerSecond);
std::u16string LongDateText(std::u16string_view date, const WeekdayNameFunction& weekdayName);
std::u16string ShortDateText(std::u16string_view date);
std::u16string DayText(const TWeather& day, const WeekdayNameFunction& weekdayName);
std::u16string OfficialDayText(const TWeather& day);

}  // namespace velmaro
