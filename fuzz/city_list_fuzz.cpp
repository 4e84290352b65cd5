// The city list and station resolution on any file: no crash, and a resolved code
// is the first field of the chosen line.
#include <cstring>
#include <fstream>

#include "fuzz_support.h"
#include "stations/city_list.h"
#include "text/windows1251.h"

// Takes the chosen index from the first bytes of the input and writes the rest as the city list,
// then resolves, loads and lists the stations from that one file. A read error is an accepted
// outcome that ends the case.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t index = -1;
    // Input shorter than four bytes overwrites only part of the index, and empty input leaves it
    // at -1.
    const std::size_t indexBytes = std::min(size, sizeof index);
    std::memcpy(&index, data, indexBytes);
    const std::filesystem::path path = ScratchFolder() / "mclist.dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << Bytes(data + indexBytes, size - indexBytes);

    try {
        const std::string code = velmaro::ResolveStationCode(index, path);
        const auto list = velmaro::LoadCityList(path);
        FUZZ_CHECK(list.has_value());
        if (index >= 0 && index < static_cast<std::int32_t>(list->Lines.size())) {
            const std::u16string& line = list->Lines[static_cast<std::size_t>(index)];
            // A line without a semicolon counts whole as the code.
            FUZZ_CHECK(code == velmaro::ToWindows1251(line.substr(0, line.find(u';'))));
        }
        const velmaro::StationChoices choices = velmaro::LoadStationChoices(index, path);
        FUZZ_CHECK(choices.Selected >= -1 &&
                   choices.Selected < static_cast<std::int32_t>(choices.Names.size()));
    } catch (const velmaro::CityListReadError&) {
    }
    return 0;
}
