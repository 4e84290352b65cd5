// The forecast payload: any body decodes without harm, and a payload made from
// ASCII fields reads back as an independent reading of the same fields says.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "text/base64.h"

namespace {

// Decodes each input twice: raw, where the result is ignored, and as Base64 of an ASCII version,
// where the outcome is compared with fields read by the two helpers here. Splitting keeps empty
// fields, so the field count is one more than the number of semicolons, and empty text gives one
// empty field.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == ';')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

// Leading white space, a sign, digits; wraps modulo 2^32 like the program's reading.
std::int32_t WholeNumber(const std::string& field) {
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || (field[at] >= '\t' && field[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
    // Unsigned arithmetic makes overflow well defined: 4294967297 reads as 1. A field without
    // digits gives 0.
    std::uint32_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at)
        value = value * 10u + static_cast<std::uint32_t>(field[at] - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Bytes(data, size);
    velmaro::WeatherDays days;
    velmaro::DecodeForecastPayload(Latin1(bytes), days);

    std::string ascii(bytes);
    for (char& c : ascii) {
        // Clearing the top bit keeps every byte in ASCII; a byte that becomes NUL is turned into
        // the digit 0.
        c = static_cast<char>(c & 0x7F);
        if (c == '\0') c = '0';
    }
    const std::vector<std::string> expected = Split(ascii);
    const bool decoded = velmaro::DecodeForecastPayload(Latin1(velmaro::EncodeBase64(ascii)), days);
    // Three days of nine fields need 27, hence at least 26 semicolons; further fields are allowed.
    FUZZ_CHECK(decoded == (expected.size() >= 27));
    if (!decoded) return 0;
    for (std::size_t d = 0; d < 3; ++d) {
        const velmaro::TWeather& day = days[d];
        FUZZ_CHECK(day.Date == Latin1(expected[9 * d]));
        // Listed in payload order after the date, so the second day's Condition is compared with
        // field 9 + 1 + 2 = 12.
        const std::int32_t numbers[] = {day.NightTemp,     day.DayTemp,    day.Condition,
                                        day.WindDir,       day.WindSpeed,  day.PrecipChance,
                                        day.NightPressure, day.DayPressure};
        for (std::size_t k = 0; k < 8; ++k)
            FUZZ_CHECK(numbers[k] == WholeNumber(expected[9 * d + 1 + k]));
    }
    return 0;
}
