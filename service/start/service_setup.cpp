#include "start/service_setup.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "build_config.h"
#include "own_service/own_service_folder.h"
#include "own_service/service_contract.h"
#include "platform/file_io.h"
#include "platform/file_locations.h"
#include "platform/program_directory.h"
#include "provider/proxy_choice.h"
#include "provider/system_proxy.h"
#include "start/secret_file.h"
#include "text/ascii_case.h"
#include "text/white_space.h"

namespace velmaro::service {
namespace {

std::vector<std::filesystem::path> DataFolders() {
    const std::filesystem::path program = ProgramDirectory();
    return {program, (program / build::kDataFromProgram).lexically_normal()};
}

// An options file's words; none when it does not exist. Throws with the file's name
// and line when it is not one of options.
std::vector<std::string> OptionsOfFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return {};
    // Read only as a regular file: a FIFO would keep the service waiting.
    const auto text =
        std::filesystem::is_regular_file(file, error) ? ReadBytes(file) : std::nullopt;
    if (!text) throw std::runtime_error(PathText(file) + " is not a readable file");
    const OptionsFile options = ReadOptionsFile(*text);
    if (!options.arguments) throw std::runtime_error(PathText(file) + ": " + options.error);
    return *options.arguments;
}

bool GivesAnAddress(const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return word == "--port" || word == "--listen";
    });
}

// The options of the files, then the command line's; the files read are added to
// `from`. The user's own file is for the user's own service: a site's service (an
// address given beside the program or on the command line) does not read it.
std::vector<std::string> AllArguments(int argc, char** argv, std::string& from) {
    std::vector<std::string> arguments = OptionsOfFile(ProgramDirectory() / kOptionsFileName);
    if (!arguments.empty()) from += PathText(ProgramDirectory() / kOptionsFileName) + " and ";
    const std::vector<std::string> command(argv + 1, argv + argc);
    const std::filesystem::path users = OwnServiceConfigFolder();
    if (!users.empty() && !GivesAnAddress(arguments) && !GivesAnAddress(command)) {
        const std::vector<std::string> own = OptionsOfFile(users / kOptionsFileName);
        arguments.insert(arguments.end(), own.begin(), own.end());
        if (!own.empty()) from += PathText(users / kOptionsFileName) + " and ";
    }
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

// The subscription key from its file or the environment; empty: the free API.
// Throws when the file cannot be read or the key is not one.
std::string ReadApiKey(const std::filesystem::path& file) {
    std::string key;
    if (!file.empty()) {
        key = ReadSecretFile(file, "the API key file");
    } else if (const char* variable = std::getenv(kApiKeyVariable)) {
        key = variable;
    }
    key = std::string(TrimWhiteSpace(key));
    const bool plain = std::all_of(key.begin(), key.end(), [](char c) {
        return IsAsciiLetterOrDigit(c) || c == '-' || c == '_';
    });
    if (!plain)
        throw std::runtime_error("the API key holds characters other than letters and digits");
    return key;
}

// Where provider calls find their proxy. The user's own service reads the user's
// VIdorod.ini, where the program keeps it; an operator's password comes from a file.
ProxySources ProxySourcesFor(const ServiceOptions& options) {
    ProxySources sources;
    sources.system = SystemProxyFor;
    sources.systemStamp = SystemProxyStamp;
    if (!options.settings.empty()) {
        sources.settings = options.settings;
        sources.settingsDefaults = options.settingsDefaults;
    } else if (!options.addressGiven) {
        const SettingsLocation location = SettingsFileLocation();
        sources.settings = location.file;
        sources.settingsDefaults = location.defaults;
    }
    if (!options.proxy.empty())
        sources.operatorProxy = ProxyFromUrl(
            options.proxy,
            options.proxyPasswordFile.empty()
                ? std::string()
                : ReadSecretFile(options.proxyPasswordFile, "the proxy password file"));
    return sources;
}

}  // namespace

std::optional<ServiceOptions> ReadServiceOptions(int argc, char** argv, int& status) {
    status = 2;
    std::vector<std::string> arguments;
    std::string from;
    try {
        arguments = AllArguments(argc, argv, from);
    } catch (const std::exception& error) {
        std::cerr << kServiceErrorPrefix << error.what() << "\n";
        return std::nullopt;
    }
    const ParsedOptions parsed = ParseServiceOptions(arguments, DataFolders());
    if (parsed.help || parsed.version) {
        status = 0;
        std::cout << (parsed.help ? ServiceHelp()
                                  : "velmaro-forecast-service " + std::string(build::kVersion))
                  << "\n";
    } else if (!parsed.options) {
        std::cerr << kServiceErrorPrefix << parsed.error
                  << (from.empty() ? "" : " (options from " + from + "the command line)") << "\n"
                  << ServiceUsage() << "\n";
    }
    return parsed.options;
}

// MET Norway asks for no more than 20 requests a second from all of an application's
// users; a service keeps well below that, and the operator's budget options are
// Open-Meteo's.
constexpr int kMetNorwayPerMinute = 300;
constexpr int kMetNorwayPerDay = 200'000;

ForecastSupply MakeForecastSupply(const ServiceOptions& options, ServiceMetrics& metrics,
                                  ServiceLog& log) {
    ForecastSupply supply;
    if (!options.cityList.empty()) supply.names = LoadStationNames(options.cityList);
    StationLocations stations = LoadStationLocations(options.stations);
    if (options.providers.front() == Provider::Generated) {
        supply.source = MakeGeneratedSource(std::move(stations));
        supply.description = "generated forecasts";
        return supply;
    }
    const std::string key = ReadApiKey(options.apiKeyFile);
    const std::string upstream =
        !key.empty() && !options.upstreamGiven ? kSubscriptionUpstream : options.upstream;
    const SayLine say = [&log](const std::string& line) { log.Say(line); };
    const ProxySources proxies = ProxySourcesFor(options);
    std::vector<std::unique_ptr<ForecastProvider>> providers;
    std::string from;
    for (const Provider provider : options.providers) {
        if (!from.empty()) from += ", then ";
        if (provider == Provider::OpenMeteo) {
            providers.push_back(
                MakeOpenMeteoProvider({upstream, key, options.upstreamPerMinute,
                                       options.upstreamPerDay, proxies, options.caFile},
                                      metrics, say));
            from += upstream;
        } else {
            providers.push_back(MakeMetNorwayProvider({options.metNorwayUpstream,
                                                       {},
                                                       kMetNorwayPerMinute,
                                                       kMetNorwayPerDay,
                                                       proxies,
                                                       options.caFile},
                                                      metrics, say));
            from += options.metNorwayUpstream;
        }
    }
    supply.source = MakeProviderSource(
        std::move(stations), std::move(providers), std::chrono::minutes(options.cacheMinutes),
        options.cacheDir.empty() ? OwnServiceCacheFolder() : options.cacheDir, proxies, metrics,
        say);
    supply.description = "forecasts from " + from;
    return supply;
}

std::optional<int> TakeLockIfOwnService(const ServiceOptions& options,
                                        std::optional<OwnEndpoint>& own) {
    if (options.addressGiven) return std::nullopt;
    try {
        own = TakeOwnServiceLock();
    } catch (const OwnServiceFolderError& error) {
        std::cerr << kServiceErrorPrefix << error.what() << "\n";
        return 1;
    }
    if (own->lock) return std::nullopt;
    std::cout << "this user's forecast service runs already"
              << (own->runningPort ? " on port " + std::to_string(*own->runningPort) : "")
              << std::endl;
    return 0;
}

std::optional<int> Listen(HttpServer& server, const ServiceOptions& options,
                          std::optional<OwnEndpoint>& own) {
    if (options.addressGiven) {
        const auto failure = server.Listen(options.listen, options.port);
        if (!failure) return std::nullopt;
        std::cerr << kServiceErrorPrefix << "cannot listen on "
                  << AddressAndPort(options.listen, options.port) << ": " << *failure << "\n";
        return 1;
    }
    ListenAsOwnService(server, *own);
    if (!own->failure) return std::nullopt;
    std::cerr << kServiceErrorPrefix << "cannot listen on 127.0.0.1: " << *own->failure << "\n";
    return 1;
}

}  // namespace velmaro::service
