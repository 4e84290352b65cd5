// The provider's JSON: no crash on any text, and every day of an accepted answer has
// a valid date and a condition the program can show.
#include "fuzz_support.h"
#include "open_meteo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto forecast = velmaro::service::ParseOpenMeteoForecast(Bytes(data, size));
    if (!forecast) return 0;
    for (const auto& day : forecast->days) {
        FUZZ_CHECK(day.condition >= 1 && day.condition <= 17);
        FUZZ_CHECK(day.date.ok());
    }
    return 0;
}
