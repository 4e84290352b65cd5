#include "stations/city_list.h"

#include <string_view>
#include <system_error>

#include "platform/file_io.h"
#include "text/lines.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

std::vector<std::u16string> WideLines(const std::string& bytes) {
    std::vector<std::u16string> lines;
    for (const std::string_view line : SplitLines(bytes, LineBreaks::AnyOfCrLf))
        lines.push_back(ToWideText(line));
    return lines;
}

// The field of the entry's "code;name" line, split where it is: the code page maps
// ';' to itself, so the line need not go back to bytes to be split. Empty text for
// an entry or a field that is not there.
std::u16string_view FieldOfEntry(const CityList& list, std::int32_t position, std::int32_t field) {
    if (position < 0 || static_cast<std::size_t>(position) >= list.Lines.size()) return {};
    std::u16string_view line = list.Lines[static_cast<std::size_t>(position)];
    for (std::int32_t i = 0; i < field; ++i) {
        const std::size_t end = line.find(u';');
        if (end == std::u16string_view::npos) return {};
        line.remove_prefix(end + 1);
    }
    return line.substr(0, line.find(u';'));
}

}  // namespace

CityListReadError::CityListReadError(const std::filesystem::path& path)
    : std::runtime_error("Cannot open file \"" + PathText(path) + "\"") {}

std::optional<CityList> LoadCityList(const std::filesystem::path& path) {
    // Only a file that is not there is missing; one that cannot be looked at (a
    // folder without search permission) is a read error.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (error) throw CityListReadError(path);
        return std::nullopt;
    }
    const auto bytes = ReadBytes(path);
    if (!bytes) throw CityListReadError(path);
    return CityList{WideLines(*bytes)};
}

std::u16string NameAt(const CityList& list, std::int32_t position) {
    return std::u16string(FieldOfEntry(list, position, 1));
}

std::string CodeAt(const CityList& list, std::int32_t position) {
    return ToWindows1251(FieldOfEntry(list, position, 0));
}

std::string ResolveStationCode(std::int32_t stationIndex, const std::filesystem::path& path) {
    return ResolveStationCode(stationIndex, LoadCityList(path));
}

std::string ResolveStationCode(std::int32_t stationIndex, const std::optional<CityList>& list) {
    const std::int32_t position = stationIndex == -1 ? DefaultStationIndex : stationIndex;
    if (!list) return std::string(DefaultStationCode);
    return CodeAt(*list, position);
}

std::u16string ResolveStationName(std::int32_t stationIndex, const std::filesystem::path& path) {
    return ResolveStationName(stationIndex, LoadCityList(path));
}

std::u16string ResolveStationName(std::int32_t stationIndex, const std::optional<CityList>& list) {
    const std::int32_t position = stationIndex == -1 ? DefaultStationIndex : stationIndex;
    if (!list) return std::u16string(DefaultStationName);
    return NameAt(*list, position);
}

StationChoices LoadStationChoices(std::int32_t storedIndex, const std::filesystem::path& path) {
    return LoadStationChoices(storedIndex, LoadCityList(path));
}

StationChoices LoadStationChoices(std::int32_t storedIndex, const std::optional<CityList>& list) {
    StationChoices choices;
    if (!list) {
        choices.Names.emplace_back(DefaultStationName);
        choices.Selected = 0;
        choices.ListMissing = true;
        return choices;
    }
    const auto count = static_cast<std::int32_t>(list->Lines.size());
    for (std::int32_t i = 0; i < count; ++i) choices.Names.push_back(NameAt(*list, i));
    const std::int32_t position = storedIndex == -1 ? DefaultStationIndex : storedIndex;
    choices.Selected = position >= 0 && position < count ? position : -1;
    return choices;
}

}  // namespace velmaro
