#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmaro {

struct StationLocation {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;  // metres
    // The station's offset from UTC, for providers that give UTC hours alone.
    std::optional<int> utcOffsetMinutes;
};

// Station code to position, as stations.csv gives it.
using StationLocations = std::unordered_map<std::string, StationLocation>;

// The stations file: a header line, then "code,latitude,longitude,altitude" lines,
// each with the station's offset from UTC in minutes as a fifth value where the file
// has one (the shipped file does). Throws std::runtime_error naming the file (and the
// line) when it cannot be read or a line is not such values.
StationLocations LoadStationLocations(const std::filesystem::path& path);

// Station code to the name the city list gives it, UTF-8.
using StationNames = std::map<std::string, std::string>;

// The names of the city list (mclist.dat) by their codes (Windows-1251 bytes).
// Throws std::runtime_error when the list is missing or has no station.
StationNames LoadStationNames(const std::filesystem::path& path);

}  // namespace velmaro
