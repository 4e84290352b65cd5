/*
 * Loads two tables keyed by station code: positions from the stations file and UTF-8 names from
 * the city list. Both loaders throw std::runtime_error rather than return an empty table. One
 * malformed position line rejects the whole stations file, while a city list entry without a code
 * is passed over.
 */
#include "stations/station_catalogue.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/file_io.h"
#include "stations/city_list.h"
#include "text/field_list.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

bool ParseNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12.5x" is refused only because
    // ptr falls short of end.
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Whole minutes within the time zones there are.
bool ParseOffset(std::string_view text, std::optional<int>& minutes) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < -12 * 60 ||
        value > 14 * 60)
        return false;
    minutes = value;
    return true;
}

}  // namespace

StationLocations LoadStationLocations(const std::filesystem::path& path) {
    const auto bytes = ReadBytes(path);
    if (!bytes) throw std::runtime_error("cannot read the stations file " + PathText(path));
    StationLocations stations;
    FieldList parts;
    int number = 0;
    for (const std::string_view line : SplitLines(*bytes, LineBreaks::LfOptionalCr)) {
        // Counted before the skip, so blank lines keep the number in the error message true to the
        // file.
        if (++number == 1 || line.empty()) continue;  // the header names the columns
        SplitFields(parts, ",", std::string(line));
        StationLocation location;
        // Count is tested first, so no item past the end is read. Empty pieces are kept:
        // "1,2,3,4," has five, and its empty offset is refused.
        const bool valid =
            (parts.Count == 4 || parts.Count == 5) && !parts.Items[0].empty() &&
            ParseNumber(parts.Items[1], location.latitude) &&
            ParseNumber(parts.Items[2], location.longitude) &&
            ParseNumber(parts.Items[3], location.altitude) && location.latitude >= -90 &&
            location.latitude <= 90 && location.longitude >= -180 && location.longitude <= 180 &&
            (parts.Count == 4 || ParseOffset(parts.Items[4], location.utcOffsetMinutes));
        if (!valid) {
            throw std::runtime_error(
                "line " + std::to_string(number) + " of " + PathText(path) +
                " is not \"code,latitude,longitude,altitude[,utc_offset_minutes]\"");
        }
        // A repeated code takes its last line here; LoadStationNames keeps the first, as emplace
        // leaves an existing key alone.
        stations.insert_or_assign(parts.Items[0], location);
    }
    if (stations.empty()) throw std::runtime_error("no stations in " + PathText(path));
    return stations;
}

StationNames LoadStationNames(const std::filesystem::path& path) {
    const auto list = LoadCityList(path);
    // Reached only for a missing file; an unreadable one has already thrown CityListReadError.
    if (!list) throw std::runtime_error("cannot read the city list " + PathText(path));
    StationNames names;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        const std::string code = CodeAt(*list, i);
        if (!code.empty()) names.emplace(code, ToUtf8(NameAt(*list, i)));
    }
    if (names.empty()) throw std::runtime_error("no stations in " + PathText(path));
    return names;
}

}  // namespace velmaro
