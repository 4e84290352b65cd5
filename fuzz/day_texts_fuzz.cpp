// The day texts of any day: no crash, and every text ends as its rules say.
#include <cstring>

#include "forecast/day_texts.h"
#include "fuzz_support.h"
#include "protocol/weather.h"
#include "text/utf8.h"

// Builds one day from the input, eight raw integers followed by a date and a text split at the
// first bar, and passes it to both text builders. A date that cannot be encoded is an accepted
// outcome for either.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmaro::TWeather day;
    // Zeroed first, so short input leaves the remaining numbers at 0.
    std::int32_t numbers[8] = {};
    const std::size_t numberBytes = std::min(size, sizeof numbers);
    std::memcpy(numbers, data, numberBytes);
    day.NightTemp = numbers[0];
    day.DayTemp = numbers[1];
    day.Condition = numbers[2];
    day.WindDir = numbers[3];
    day.WindSpeed = numbers[4];
    day.PrecipChance = numbers[5];
    day.NightPressure = numbers[6];
    day.DayPressure = numbers[7];
    const std::string_view rest = Bytes(data + numberBytes, size - numberBytes);
    const std::size_t split = rest.find('|');
    day.Date = Latin1(rest.substr(0, split));
    day.Text = split == std::string_view::npos ? std::u16string()
                                               : velmaro::FromUtf8(rest.substr(split + 1));

    // The name is fixed because the check here is on the argument: the weekday asked for must lie
    // within 1 to 7.
    const auto weekday = [](int isoWeekday) {
        FUZZ_CHECK(isoWeekday >= 1 && isoWeekday <= 7);
        return std::u16string(u"Пн");
    };
    try {
        const std::u16string text = velmaro::DayText(day, weekday);
        const std::u16string ending =
            u"Вероятность осадков " + velmaro::NumberText(day.PrecipChance) + u"%";
        FUZZ_CHECK(text.ends_with(ending));
        FUZZ_CHECK(std::count(text.begin(), text.end(), u'\n') >= 3);
    } catch (const velmaro::DateEncodeError&) {
    }
    // A separate try block, so a date error in the first text does not skip this check.
    try {
        FUZZ_CHECK(velmaro::OfficialDayText(day).ends_with(day.Text));
    } catch (const velmaro::DateEncodeError&) {
    }
    return 0;
}
