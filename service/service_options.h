#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "upstream_budget.h"

namespace velmaro::service {

enum class Provider { OpenMeteo, Generated };

struct ServiceOptions {
    int port = 8765;
    std::string listen = "127.0.0.1";
    std::filesystem::path cityList;  // empty: none found, pages show station numbers
    std::filesystem::path stations;
    Provider provider = Provider::OpenMeteo;
    std::string upstream = "https://api.open-meteo.com";
    bool upstreamGiven = false;
    int cacheMinutes = 30;
    int upstreamPerMinute = UpstreamBudget::kDefaultPerMinute;
    int upstreamPerDay = UpstreamBudget::kDefaultPerDay;
    // Open-Meteo's subscription key: read from this file, else from the environment
    // (kApiKeyVariable), never from the command line, which others may read.
    std::filesystem::path apiKeyFile;
};

inline constexpr const char* kApiKeyVariable = "VELMARO_OPEN_METEO_API_KEY";
inline constexpr const char* kSubscriptionUpstream = "https://customer-api.open-meteo.com";

struct ParsedOptions {
    std::optional<ServiceOptions> options;  // nothing: see error, or help was asked for
    std::string error;                      // one line
    bool help = false;
    bool version = false;
};

inline constexpr const char* kServiceUsage =
    "usage: velmaro-forecast-service [--version] [--port N] [--listen ADDRESS] [--city-list FILE] "
    "[--stations FILE] [--provider open-meteo|generated] [--upstream URL] [--cache-minutes N] "
    "[--upstream-per-minute N] [--upstream-per-day N] [--api-key-file FILE]";

// The command line (without the program's name). stations.csv and mclist.dat not
// named on it are looked for in dataFolders, in order; only stations.csv must be found.
ParsedOptions ParseServiceOptions(const std::vector<std::string>& arguments,
                                  const std::vector<std::filesystem::path>& dataFolders);

}  // namespace velmaro::service
