#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "own_service/service_contract.h"
#include "upstream_budget.h"

namespace velmaro::service {

enum class Provider { OpenMeteo, MetNorway, Generated };

struct ServiceOptions {
    int port = kPreferredServicePort;
    std::string listen = "127.0.0.1";
    std::filesystem::path cityList;  // empty: none found, pages show station numbers
    std::filesystem::path stations;
    // Asked in this order, the next when one fails; Generated stands alone.
    std::vector<Provider> providers = {Provider::OpenMeteo, Provider::MetNorway};
    std::string upstream = "https://api.open-meteo.com";  // Open-Meteo's
    bool upstreamGiven = false;
    std::string metNorwayUpstream = "https://api.met.no";
    int cacheMinutes = 30;
    int upstreamPerMinute = UpstreamBudget::kDefaultPerMinute;
    int upstreamPerDay = UpstreamBudget::kDefaultPerDay;
    // Open-Meteo's subscription key: read from this file, else from the environment
    // (kApiKeyVariable), never from the command line, which others may read.
    std::filesystem::path apiKeyFile;
    // --port or --listen: a site's service on the address given. Without either it is
    // the user's own service, on a port of its own recorded for the user's program.
    bool addressGiven = false;
    // An operator's proxy for provider calls, and the file that holds its password.
    std::string proxy;
    std::filesystem::path proxyPasswordFile;
    // Certificates to trust for the provider instead of the system's (a proxy that
    // inspects TLS, a test's provider).
    std::filesystem::path caFile;
    // The VIdorod.ini whose proxy provider calls go through, and the file read while it
    // is missing. The user's own service finds the program's when none is named.
    std::filesystem::path settings;
    std::filesystem::path settingsDefaults;
    // Where each station's last forecast is kept across restarts; empty: the user's
    // cache folder.
    std::filesystem::path cacheDir;
};

// The file that gives options to a service that the program starts, beside the
// executable or in the user's config folder: a long option's name, "=" and its value
// on each line; "#" at a line's start or after white space begins a comment (one
// inside a value is kept). The command line wins over both, the user's file over the
// one beside the executable.
inline constexpr const char* kOptionsFileName = "velmaro-forecast-service.conf";

inline constexpr const char* kApiKeyVariable = "VELMARO_OPEN_METEO_API_KEY";
inline constexpr const char* kSubscriptionUpstream = "https://customer-api.open-meteo.com";

struct ParsedOptions {
    std::optional<ServiceOptions> options;  // nothing: see error, or help was asked for
    std::string error;                      // one line
    bool help = false;
    bool version = false;
};

// The usage line, made from the table of options that the parser reads.
std::string ServiceUsage();

// What --help prints: the usage line, then every option with one line of its own.
std::string ServiceHelp();

// The command line (without the program's name). stations.csv and mclist.dat not
// named on it are looked for in dataFolders, in order; only stations.csv must be found.
ParsedOptions ParseServiceOptions(const std::vector<std::string>& arguments,
                                  const std::vector<std::filesystem::path>& dataFolders);

// An options file's lines as command-line words ("--name", "value", ...); nothing,
// with the error naming the line, when a line is not an option with a value.
struct OptionsFile {
    std::optional<std::vector<std::string>> arguments;
    std::string error;
};
OptionsFile ReadOptionsFile(std::string_view text);

}  // namespace velmaro::service
