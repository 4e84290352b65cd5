#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast_day.h"

namespace velmaro::service {

// A station's forecast as a kept file holds it: the service's own small text, so that
// what a restart reads is checked like any outside input and does not depend on any
// provider's format:
//   velmaro kept forecast 1
//   station 27612
//   provider open-meteo
//   issued 1766170000          (Unix seconds)
//   utc-offset 10800           (the station's time zone, seconds)
//   day 2026-12-19 -21 -17 5 226 6 10 763 763
//       (date, night and day temperature, condition, wind direction and speed,
//        precipitation chance or "-", night and day pressure)
// The provider is the forecast's own.
std::string KeptForecastText(std::string_view station, const ProviderForecast& forecast);

// The forecast of such a text when it is whole, of this version, for `station` and
// from a provider of `providers`, with every value in its range and the days one after
// another; nothing otherwise.
std::optional<ProviderForecast> ParseKeptForecast(std::string_view text, std::string_view station,
                                                  const std::vector<std::string>& providers);

// The last usable forecast of each station, one file each in a folder, so that a
// restarted service without a provider still has them. Files are replaced whole
// (written beside and renamed over); when there are more than `capacity`, those
// written longest ago go. A folder that cannot be made or written keeps nothing; a
// forecast from a provider the service no longer asks is not read back.
class KeptForecasts {
public:
    static constexpr std::size_t kDefaultCapacity = 1024;

    KeptForecasts(std::filesystem::path folder, std::vector<std::string> providers,
                  std::size_t capacity = kDefaultCapacity);

    // False when the file could not be written.
    bool Keep(const std::string& station, const ProviderForecast& forecast);
    std::optional<ProviderForecast> Recall(const std::string& station) const;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path FileOf(const std::string& station) const;
    void LeaveCapacity();

    std::filesystem::path folder_;
    std::vector<std::string> providers_;
    std::size_t capacity_;
    std::mutex trimming_;
};

}  // namespace velmaro::service
