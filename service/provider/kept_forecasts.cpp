/*
 * Keeps each station's latest forecast in a small text file of its own and reads it back under
 * strict checks. Keep writes the text and then trims the folder to its capacity; Recall loads a
 * file and has it parsed, which yields the whole forecast or nothing. Writer and parser share one
 * fixed order of lines and words, so a change to either needs the same change in the other. No
 * forecast is held in memory between calls, and an empty folder path turns both directions off.
 */
#include "provider/kept_forecasts.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/file_io.h"
#include "protocol/conditions.h"
#include "provider/reading_ranges.h"
#include "text/lines.h"

namespace velmaro::service {
namespace {

// The first line has to match exactly. Raising the number when the layout changes makes older
// files unreadable instead of misread.
constexpr std::string_view kFirstLine = "velmaro kept forecast 1";
constexpr std::string_view kFilePrefix = "forecast-";
constexpr std::string_view kFileSuffix = ".kept";
// Far more than any kept forecast: a larger file is not one of ours.
constexpr std::uintmax_t kMostBytes = 16 * 1024;
constexpr std::size_t kMostDays = 16;

// Splits at each single space, so two in a row give an empty word between them and the word counts
// checked by the callers no longer fit. The words are views into `line` and live no longer than
// its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

// The whole text must be one number within the bounds, both included. Empty text, "12x", "+5" and
// a value too large for the type all give nothing.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        return std::nullopt;
    return value;
}

// Reads the ten words in the order KeptForecastText writes them: the mark, the date, two
// temperatures, condition, wind direction and speed, chance, two pressures. One bad word refuses
// the day, and with it the file.
std::optional<ForecastDay> DayOf(const std::vector<std::string_view>& words) {
    if (words.size() != 10 || words[0] != "day") return std::nullopt;
    ForecastDay day;
    const auto date = ParseIsoDate(words[1]);
    // The ranges of the providers' readers: what they accept, a kept file may hold.
    const auto in = [&](std::size_t at, Range range) {
        return NumberIn<std::int32_t>(words[at], static_cast<std::int32_t>(range.low),
                                      static_cast<std::int32_t>(range.high));
    };
    const auto night = in(2, kTemperatures);
    const auto high = in(3, kTemperatures);
    const auto condition = NumberIn<std::int32_t>(words[4], 1, kConditionCount);
    const auto direction = in(5, kDirections);
    const auto speed = in(6, kWindSpeeds);
    const auto chance = words[7] == "-" ? std::optional<std::int32_t>() : in(7, kChances);
    // 300 to 1100 hPa in millimetres of mercury.
    const auto nightPressure = NumberIn<std::int32_t>(words[8], 225, 825);
    // One hPa is about 0.75 mm, so 300 gives 225 and 1100 gives 825.
    const auto dayPressure = NumberIn<std::int32_t>(words[9], 225, 825);
    // An empty `chance` has two meanings: "-" says the provider gave none, which is fine, while
    // any other word means the number was bad. Hence the second look at the word.
    if (!date || !night || !high || !condition || !direction || !speed ||
        (words[7] != "-" && !chance) || !nightPressure || !dayPressure)
        return std::nullopt;
    day.date = *date;
    day.nightTemp = *night;
    day.dayTemp = *high;
    day.condition = *condition;
    day.windDir = *direction;
    day.windSpeed = *speed;
    day.precipChance = chance;
    day.nightPressure = *nightPressure;
    day.dayPressure = *dayPressure;
    return day;
}

// Only names a file name can carry as they are: the catalogue's codes are digits.
bool PlainName(std::string_view station) {
    // Dots and separators are refused, so the path built by FileOf stays directly inside the
    // folder.
    return !station.empty() && station.size() <= 32 &&
           std::all_of(station.begin(), station.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

}  // namespace

// Every line ends with a break, which the parser uses to notice a text cut short. A forecast
// without an issue time is written with 0, which the parser refuses, so the caller has to set the
// time first.
std::string KeptForecastText(std::string_view station, const ProviderForecast& forecast) {
    std::string text =
        std::string(kFirstLine) + "\nstation " + std::string(station) + "\nprovider " +
        forecast.provider + "\nissued " +
        std::to_string(forecast.issued ? forecast.issued->time_since_epoch().count() : 0) +
        "\nutc-offset " + std::to_string(forecast.utcOffsetSeconds) + "\n";
    for (const ForecastDay& day : forecast.days) {
        text += "day " + IsoDate(day.date) + " " + std::to_string(day.nightTemp) + " " +
                std::to_string(day.dayTemp) + " " + std::to_string(day.condition) + " " +
                std::to_string(day.windDir) + " " + std::to_string(day.windSpeed) + " " +
                (day.precipChance ? std::to_string(*day.precipChance) : "-") + " " +
                std::to_string(day.nightPressure) + " " + std::to_string(day.dayPressure) + "\n";
    }
    return text;
}

std::optional<ProviderForecast> ParseKeptForecast(std::string_view text, std::string_view station,
                                                  const std::vector<std::string>& providers) {
    // A text cut short ends without its last line's break.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    const std::vector<std::string_view> lines = SplitLines(text, LineBreaks::LfOptionalCr);
    // Five header lines and at least one day make six. The check also keeps the header reads at
    // fixed positions within bounds.
    if (lines.size() < 6 || lines[0] != kFirstLine) return std::nullopt;
    // The value of a "key value" line at `at`; empty when it is not that line.
    const auto header = [&](std::size_t at, std::string_view key) -> std::string_view {
        const auto words = Words(lines[at]);
        return words.size() == 2 && words[0] == key ? words[1] : std::string_view();
    };
    const auto issued = NumberIn<long long>(header(3, "issued"), 1, 1LL << 40);
    // Fourteen hours either way, 50400 seconds.
    const auto offset = NumberIn<int>(header(4, "utc-offset"), -14 * 3600, 14 * 3600);
    const std::string_view provider = header(2, "provider");
    // The station inside must be the one asked for, whatever the file is called, and the provider
    // one of those now in use: a forecast from a provider since dropped is not served.
    if (header(1, "station") != station ||
        std::find(providers.begin(), providers.end(), provider) == providers.end() || !issued ||
        !offset)
        return std::nullopt;
    ProviderForecast forecast;
    forecast.provider = std::string(provider);
    forecast.issued = std::chrono::sys_seconds(std::chrono::seconds(*issued));
    forecast.utcOffsetSeconds = *offset;
    for (std::size_t at = 5; at < lines.size(); ++at) {
        const auto day = DayOf(Words(lines[at]));
        // The count is checked before the day is added, so 16 days pass and a 17th refuses the
        // file.
        if (!day || forecast.days.size() == kMostDays) return std::nullopt;
        // One day after another, none missing.
        if (!forecast.days.empty() &&
            std::chrono::sys_days(day->date) !=
                std::chrono::sys_days(forecast.days.back().date) + std::chrono::days(1))
            return std::nullopt;
        forecast.days.push_back(*day);
    }
    if (forecast.days.empty()) return std::nullopt;
    return forecast;
}

KeptForecasts::KeptForecasts(std::filesystem::path folder, std::vector<std::string> providers,
                             std::size_t capacity)
    : folder_(std::move(folder)), providers_(std::move(providers)), capacity_(capacity) {}

std::filesystem::path KeptForecasts::FileOf(const std::string& station) const {
    return folder_ / (std::string(kFilePrefix) + station + std::string(kFileSuffix));
}

bool KeptForecasts::Keep(const std::string& station, const ProviderForecast& forecast) {
    if (folder_.empty() || !PlainName(station)) return false;
    std::error_code error;
    // The error is not looked at, as the write that follows decides the result.
    std::filesystem::create_directories(folder_, error);
    if (!ReplaceFileContents(FileOf(station), KeptForecastText(station, forecast))) return false;
    // Trimming comes after the write, so the new file counts towards the capacity. Whether it
    // succeeds does not change the result.
    LeaveCapacity();
    return true;
}

std::optional<ProviderForecast> KeptForecasts::Recall(const std::string& station) const {
    if (folder_.empty() || !PlainName(station)) return std::nullopt;
    const std::filesystem::path file = FileOf(station);
    std::error_code error;
    // The size is checked before anything is read, so a huge file is not loaded. A failed size
    // query returns the largest value and is refused as well.
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kMostBytes || error)
        return std::nullopt;
    const auto text = ReadBytes(file);
    if (!text) return std::nullopt;
    return ParseKeptForecast(*text, station, providers_);
}

// The files written longest ago go first, until `capacity_` remain.
void KeptForecasts::LeaveCapacity() {
    // Several workers may keep forecasts at once; the lock lets one list and delete at a time.
    const std::lock_guard lock(trimming_);
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // Other files in the folder are neither counted nor removed.
        if (!name.starts_with(kFilePrefix) || !name.ends_with(kFileSuffix)) continue;
        files.emplace_back(entry.last_write_time(error), entry.path());
    }
    if (files.size() <= capacity_) return;
    // The time is first in the pair, so the oldest come first and equal times are ordered by path.
    std::sort(files.begin(), files.end());
    // With 5 files and a capacity of 3 this removes the first two: 1 + 3 is below 5, 2 + 3 is not.
    for (std::size_t i = 0; i + capacity_ < files.size(); ++i)
        std::filesystem::remove(files[i].second, error);
}

}  // namespace velmaro::service
