/*
 * Turns the command line, and the text of an options file, into checked ServiceOptions. The table
 * kOptions ties each option's name to its setter and its help. ParseServiceOptions takes the
 * arguments as pairs of name and value, finds the row and calls its setter, which stores the value
 * or returns what is wrong with it; the first problem ends the parse. Completed then fills in the
 * files not named. ReadOptionsFile only rewrites "name = value" lines as such pairs, so names and
 * values from a file are judged when those pairs are parsed.
 */
#include "start/service_options.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "provider/upstream_proxy.h"
#include "text/ascii_case.h"
#include "text/lines.h"
#include "text/white_space.h"

namespace velmaro::service {
namespace {

// Both bounds are included, and the whole text must be the number: "80x" stops from_chars before
// the end, and a number too large for int sets result.ec, so both give nullopt, as do an empty
// text, a space or a leading "+".
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::filesystem::path> FindIn(const std::vector<std::filesystem::path>& folders,
                                            const char* name) {
    for (const auto& folder : folders) {
        // With an error code, a folder that is missing or cannot be read counts as not having the
        // file, where the other overload could throw. The first folder with the file wins.
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / name, error)) return folder / name;
    }
    return std::nullopt;
}

std::string FolderList(const std::vector<std::filesystem::path>& folders) {
    std::string text;
    for (const auto& folder : folders) text += (text.empty() ? "" : ", ") + folder.string();
    return text;
}

ParsedOptions Error(std::string message) { return {std::nullopt, std::move(message), false}; }

// Sets one option from its value; why the value is not one, when it is not.
using Setter = std::optional<std::string> (*)(ServiceOptions&, std::string_view name,
                                              const std::string& value);

std::optional<std::string> SetPort(ServiceOptions& options, std::string_view,
                                   const std::string& value) {
    const auto port = WholeNumber(value, 0, 65535);
    if (!port) return "--port wants a number from 0 to 65535, not \"" + value + "\"";
    options.port = *port;
    // Set even when the port equals the default: naming an address at all makes this a site's
    // service instead of the user's own, and main then accepts any Host name.
    options.addressGiven = true;
    return std::nullopt;
}

std::optional<std::string> SetListen(ServiceOptions& options, std::string_view,
                                     const std::string& value) {
    if (value.empty()) return "--listen wants an address";
    options.listen = value;
    options.addressGiven = true;
    return std::nullopt;
}

// "generated" alone, or providers in the order they are asked, each once.
std::optional<std::string> SetProvider(ServiceOptions& options, std::string_view,
                                       const std::string& value) {
    const std::string wrong =
        "--provider is generated, or open-meteo and met-norway in the "
        "order they are asked (\"open-meteo,met-norway\"), not \"" +
        value + "\"";
    if (value == "generated") {
        options.providers = {Provider::Generated};
        return std::nullopt;
    }
    std::vector<Provider> providers;
    std::string_view rest = value;
    // For "open-meteo,met-norway" the first pass takes 10 characters and drops 11 with the comma;
    // the second finds no comma, so the name is all that is left and the loop ends.
    while (true) {
        const std::string_view name = rest.substr(0, rest.find(','));
        // Generated stands here for a name that is not known. The check below thus also refuses
        // "generated" inside a list, and the empty name that a doubled or trailing comma leaves.
        const Provider provider = name == "open-meteo"   ? Provider::OpenMeteo
                                  : name == "met-norway" ? Provider::MetNorway
                                                         : Provider::Generated;
        if (provider == Provider::Generated ||
            std::find(providers.begin(), providers.end(), provider) != providers.end())
            return wrong;
        providers.push_back(provider);
        if (name.size() == rest.size()) break;
        rest.remove_prefix(name.size() + 1);
    }
    options.providers = std::move(providers);
    return std::nullopt;
}

// A provider's address: http or https, without a login, which would show in every
// process listing and in the log; the value itself is not repeated, as it may hold a
// password.
std::optional<std::string> CheckedUpstream(std::string_view option, const std::string& value,
                                           std::string& upstream) {
    // Without "://" find gives npos, and npos + 3 wraps round to 2, so at most two characters are
    // compared and neither scheme matches.
    const std::string scheme = AsciiLower(value.substr(0, value.find("://") + 3));
    if (scheme != "http://" && scheme != "https://")
        return std::string(option) + " wants an http:// or https:// address, not \"" + value + "\"";
    const std::string_view rest = std::string_view(value).substr(scheme.size());
    // Only the part before the first slash can hold a login; an "@" later in the path is allowed.
    if (rest.substr(0, rest.find('/')).find('@') != std::string_view::npos)
        return std::string(option) +
               " takes no login or password: the provider's key goes in --api-key-file";
    upstream = scheme + std::string(rest);
    while (upstream.ends_with('/')) upstream.pop_back();
    return std::nullopt;
}

std::optional<std::string> SetUpstream(ServiceOptions& options, std::string_view name,
                                       const std::string& value) {
    // Tells a named address from the default, even when the two are equal. It may be set before
    // the check, as a refused value discards the options.
    options.upstreamGiven = true;
    return CheckedUpstream(name, value, options.upstream);
}

std::optional<std::string> SetMetNorwayUpstream(ServiceOptions& options, std::string_view name,
                                                const std::string& value) {
    return CheckedUpstream(name, value, options.metNorwayUpstream);
}

std::optional<std::string> SetCacheMinutes(ServiceOptions& options, std::string_view,
                                           const std::string& value) {
    // The upper bound is a week, 7 * 24 * 60 = 10080 minutes; the message repeats the number, so
    // the two change together.
    const auto minutes = WholeNumber(value, 0, 7 * 24 * 60);
    if (!minutes) return "--cache-minutes wants a number from 0 to 10080, not \"" + value + "\"";
    options.cacheMinutes = *minutes;
    return std::nullopt;
}

// The field is a template argument because a Setter is a plain function pointer and can carry no
// data of its own. The message takes the option's name from the caller, as several options share
// this code.
template <int ServiceOptions::*calls>
std::optional<std::string> SetCalls(ServiceOptions& options, std::string_view name,
                                    const std::string& value) {
    const auto number = WholeNumber(value, 1, 1'000'000);
    if (!number)
        return std::string(name) + " wants a number from 1 to 1000000, not \"" + value + "\"";
    options.*calls = *number;
    return std::nullopt;
}

std::optional<std::string> SetProxy(ServiceOptions& options, std::string_view,
                                    const std::string& value) {
    // Parsed only to find a problem early; the options keep the text itself, not the parsed proxy.
    const UpstreamProxy proxy = ProxyFromUrl(value, {});
    if (!proxy.problem.empty()) return proxy.problem;
    options.proxy = value;
    return std::nullopt;
}

// Stores the path without looking at the file. An empty value leaves the field as if the option
// had not been given, so Completed still searches for an empty stations or city list path.
template <std::filesystem::path ServiceOptions::*file>
std::optional<std::string> SetFile(ServiceOptions& options, std::string_view,
                                   const std::string& value) {
    options.*file = value;
    return std::nullopt;
}

// One row of the table that parsing, usage and help share. Each option here takes exactly one
// value; --help and --version take none and are handled apart.
struct Option {
    std::string_view name;
    std::string_view value;  // the value's name in the help
    Setter set;
    std::string_view help;
};

// A new option needs only a row here, and a setter if none fits. The rows' order is the order in
// the usage and the help.
constexpr Option kOptions[] = {
    {"--port", "N", SetPort, "listen on port N (0: any free one) as a site's service"},
    {"--listen", "ADDRESS", SetListen, "listen on ADDRESS (default 127.0.0.1) as a site's service"},
    {"--city-list", "FILE", SetFile<&ServiceOptions::cityList>,
     "the stations' names for the week pages (mclist.dat)"},
    {"--stations", "FILE", SetFile<&ServiceOptions::stations>,
     "the stations' places (stations.csv)"},
    {"--provider", "LIST", SetProvider,
     "where forecasts come from, in the order the providers are asked: open-meteo,met-norway "
     "(the default), either alone, or generated ones for tests and demos"},
    {"--upstream", "URL", SetUpstream, "Open-Meteo's address (a mirror, a test's stand-in)"},
    {"--met-norway-upstream", "URL", SetMetNorwayUpstream,
     "MET Norway's address (a mirror, a test's stand-in)"},
    {"--cache-minutes", "N", SetCacheMinutes, "how long a station's forecast is kept, in minutes"},
    {"--cache-dir", "DIR", SetFile<&ServiceOptions::cacheDir>,
     "where the last forecasts are kept across restarts (default: the user's cache folder)"},
    {"--upstream-per-minute", "N", SetCalls<&ServiceOptions::upstreamPerMinute>,
     "provider calls a minute at most"},
    {"--upstream-per-day", "N", SetCalls<&ServiceOptions::upstreamPerDay>,
     "provider calls a day at most"},
    {"--api-key-file", "FILE", SetFile<&ServiceOptions::apiKeyFile>,
     "Open-Meteo's subscription key, read from FILE"},
    {"--proxy", "URL", SetProxy, "the proxy for provider calls, scheme://[login@]host[:port]"},
    {"--proxy-password-file", "FILE", SetFile<&ServiceOptions::proxyPasswordFile>,
     "the --proxy login's password, read from FILE (not readable by every user)"},
    {"--ca-file", "FILE", SetFile<&ServiceOptions::caFile>,
     "the certificates to trust for the provider instead of the system's"},
    {"--settings", "FILE", SetFile<&ServiceOptions::settings>,
     "the VIdorod.ini whose proxy provider calls go through"},
    {"--settings-defaults", "FILE", SetFile<&ServiceOptions::settingsDefaults>,
     "the file read while that VIdorod.ini is missing"},
};

// The files not named, looked for in the data folders, and what goes only together.
ParsedOptions Completed(ServiceOptions options,
                        const std::vector<std::filesystem::path>& dataFolders) {
    // Only a file that was not named is searched for; a named one is taken without a check that it
    // exists.
    if (options.stations.empty()) {
        const auto found = FindIn(dataFolders, "stations.csv");
        if (!found)
            return Error("no stations.csv in " + FolderList(dataFolders) +
                         "; name one with --stations");
        options.stations = *found;
    }
    // The city list only names the stations on the week pages: a server may run
    // the service without the program's files.
    if (options.cityList.empty())
        options.cityList = FindIn(dataFolders, "mclist.dat").value_or(std::filesystem::path());
    // Checked after all the options are read, so the two may come in either order.
    if (!options.proxyPasswordFile.empty() && options.proxy.empty())
        return Error("--proxy-password-file goes with --proxy");
    return {options, {}, false};
}

// A comment begins with "#" at the line's start or after white space, so that a "#"
// inside a value (a path, a password file's name) stays part of it.
std::size_t CommentStart(std::string_view line) {
    // In "port = 80 # x" the comment starts at 10, after the space; "/a#b" has none. Without a
    // comment the result is npos, which makes the caller's substr keep the whole line.
    for (std::size_t at = 0; at < line.size(); ++at)
        if (line[at] == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t')) return at;
    return std::string_view::npos;
}

}  // namespace

std::string ServiceUsage() {
    std::string text = "usage: velmaro-forecast-service [--version]";
    // Adds " [--port N]" and the like for each row, so the usage cannot fall behind the table.
    for (const Option& option : kOptions)
        text += " [" + std::string(option.name) + " " + std::string(option.value) + "]";
    return text;
}

std::string ServiceHelp() {
    std::string text = ServiceUsage() + "\n\nThe forecast service of Velmaro. " +
                       "Without --port or --listen it is this user's own service on " +
                       "127.0.0.1.\n\n";
    for (const Option& option : kOptions) {
        std::string words = "  " + std::string(option.name) + " " + std::string(option.value);
        // The help texts start at column 42: "  --port N" is 10 characters and gets 32 spaces. An
        // entry longer than 40 would still keep two spaces before its text.
        words.resize(std::max<std::size_t>(words.size() + 2, 42), ' ');
        text += words + std::string(option.help) + "\n";
    }
    // These two are not in the table, so their rows are padded by hand to line up with the loop's.
    text +=
        "  --help                                  this text\n"
        "  --version                               the version\n\n"
        "Options also come from velmaro-forecast-service.conf beside the program and, for "
        "the user's own service, in the user's config folder (\"name = value\" lines).";
    return text;
}

ParsedOptions ParseServiceOptions(const std::vector<std::string>& arguments,
                                  const std::vector<std::filesystem::path>& dataFolders) {
    ServiceOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Read from left to right: help or version ends the parse before any file is searched for,
        // but a problem in an earlier argument is reported first.
        if (name == "--help" || name == "-h") return {std::nullopt, {}, true};
        if (name == "--version") return {std::nullopt, {}, false, true};
        if (i + 1 >= arguments.size()) return Error("unknown option or missing value: " + name);
        // The next argument is the value whatever it looks like, even one that begins with "--".
        // When an option is given twice, the later value replaces the earlier one.
        const std::string& value = arguments[++i];
        const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                         [&](const Option& o) { return o.name == name; });
        if (option == std::end(kOptions)) return Error("unknown option: " + name);
        if (const auto problem = option->set(options, name, value)) return Error(*problem);
    }
    return Completed(std::move(options), dataFolders);
}

OptionsFile ReadOptionsFile(std::string_view text) {
    std::vector<std::string> arguments;
    int number = 0;
    // Windows editors begin a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (std::string_view line : SplitLines(text, LineBreaks::LfOptionalCr)) {
        // Counted before blank and comment lines are skipped, so that an error names the line as
        // an editor shows it.
        ++number;
        line = TrimWhiteSpace(line.substr(0, CommentStart(line)));
        if (line.empty()) continue;
        // The first "=" divides the line, so a value may hold more of them.
        const std::size_t equals = line.find('=');
        const std::string_view name = TrimWhiteSpace(line.substr(0, equals));
        // Names are written without dashes, which are added below: "port = 80" becomes "--port"
        // and "80". An unknown name passes here and is refused by ParseServiceOptions.
        if (equals == std::string_view::npos || name.empty() || name.starts_with('-'))
            return {std::nullopt, "line " + std::to_string(number) +
                                      " is not an option's name, \"=\" and its value"};
        arguments.push_back("--" + std::string(name));
        // Must come after the check for "=": with npos, equals + 1 would be 0 and the whole line
        // would be the value. An empty value is still added, or the names and values after it
        // would pair up wrongly.
        arguments.emplace_back(TrimWhiteSpace(line.substr(equals + 1)));
    }
    return {arguments, {}};
}

}  // namespace velmaro::service
