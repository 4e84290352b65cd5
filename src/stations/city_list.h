#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "stations/default_station.h"

namespace velmaro {

// The entry a stored index of -1 stands for: Moscow's line of the shipped list, and
// the number that settings files of every version mean by it; never to be moved.
inline constexpr std::int32_t DefaultStationIndex = 633;

// Raised when mclist.dat exists but cannot be read; the message names the file.
class CityListReadError : public std::runtime_error {
public:
    explicit CityListReadError(const std::filesystem::path& path);
};

// The lines of mclist.dat in file order; entry i is line i ("code;name").
struct CityList {
    std::vector<std::u16string> Lines;
};

// Nothing when the file is missing; throws CityListReadError when it cannot be read.
std::optional<CityList> LoadCityList(const std::filesystem::path& path);

// What one reading of mclist.dat found, kept to be handed on: its list, or none
// when the file was missing.
struct CityListReading {
    std::optional<CityList> List;
};

// Field 1 of the entry, or empty text.
std::u16string NameAt(const CityList& list, std::int32_t position);
// Field 0 of the entry (Windows-1251), or empty text outside the list.
std::string CodeAt(const CityList& list, std::int32_t position);

// The code sent to the service for a stored index: -1 stands for entry 633 and a
// missing file gives the default station.
std::string ResolveStationCode(std::int32_t stationIndex, const std::filesystem::path& path);
std::string ResolveStationCode(std::int32_t stationIndex, const std::optional<CityList>& list);
// The name the city list gives that station; the default station's without a list.
std::u16string ResolveStationName(std::int32_t stationIndex, const std::filesystem::path& path);
std::u16string ResolveStationName(std::int32_t stationIndex, const std::optional<CityList>& list);

// What the settings dialog offers: every name in file order and the selected row
// (-1 none), or, when the file is missing, the single default station selected.
struct StationChoices {
    std::vector<std::u16string> Names;
    std::int32_t Selected = -1;
    bool ListMissing = false;
};

StationChoices LoadStationChoices(std::int32_t storedIndex, const std::filesystem::path& path);
StationChoices LoadStationChoices(std::int32_t storedIndex, const std::optional<CityList>& list);

}  // namespace velmaro
