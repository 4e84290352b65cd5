/*
 * Decides where forecast requests go and whether they stay on this machine. MakeServiceEndpoint
 * picks one of two endpoints: a fixed address, classed once when it is built, or the user's own
 * service, whose OwnService object is made at the first Base() and kept for later calls. The
 * loopback test cuts the host out of the address, checks the localhost names and leaves the rest
 * to the IPv4 and IPv6 parsers; a host they cannot read counts as not loopback.
 */
#include "refresh/service_endpoint.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "build_config.h"
#include "own_service/own_service.h"
#include "own_service/own_service_folder.h"
#include "platform/file_io.h"
#include "platform/program_directory.h"
#include "text/ascii_case.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

// A dotted-quad IPv4 address: four decimal numbers of 0 to 255.
std::optional<std::array<std::uint8_t, 4>> Ipv4(std::string_view text) {
    // Each pass reads one part and cuts it and its dot off the front, so the last pass must find
    // only digits: "1.2.3.4.5" leaves "4.5", where the parse stops at the dot and the address is
    // refused. Short forms such as "127.1" lack dots and are refused too.
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t part = 0; part < 4; ++part) {
        const std::size_t end = part < 3 ? text.find('.') : text.size();
        if (end == std::string_view::npos || end == 0 || end > 3) return std::nullopt;
        unsigned value = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
        if (error != std::errc() || stop != text.data() + end || value > 255) return std::nullopt;
        bytes[part] = static_cast<std::uint8_t>(value);
        text.remove_prefix(part < 3 ? end + 1 : end);
    }
    return bytes;
}

// An IPv6 address in any of its written forms ("::1", "0:0:0:0:0:0:0:1",
// "::ffff:127.0.0.1"), without brackets or zone.
std::optional<std::array<std::uint8_t, 16>> Ipv6(std::string_view text) {
    // Groups before "::" go to head and those after it to tail, as the number of zeros between
    // them is known only at the end.
    std::vector<std::uint16_t> head, tail;
    std::vector<std::uint16_t>* groups = &head;
    bool compressed = false;
    if (text.starts_with("::")) {
        compressed = true;
        groups = &tail;
        text.remove_prefix(2);
    }
    while (!text.empty()) {
        const std::size_t end = text.find(':');
        const std::string_view group = text.substr(0, end);
        if (end == std::string_view::npos && group.find('.') != std::string_view::npos) {
            const auto v4 = Ipv4(group);
            if (!v4) return std::nullopt;
            groups->push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
            groups->push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
            break;
        }
        unsigned value = 0;
        const auto [stop, error] =
            std::from_chars(group.data(), group.data() + group.size(), value, 16);
        if (group.empty() || group.size() > 4 || error != std::errc() ||
            stop != group.data() + group.size())
            return std::nullopt;
        groups->push_back(static_cast<std::uint16_t>(value));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        if (text.starts_with(':')) {
            // With a second "::" the zeros could not be shared out between the two gaps.
            if (compressed) return std::nullopt;
            compressed = true;
            groups = &tail;
            text.remove_prefix(1);
        } else if (text.empty()) {
            return std::nullopt;
        }
    }
    const std::size_t given = head.size() + tail.size();
    // "::" must stand for at least one group: with it at most seven are given, without it exactly
    // eight. This also keeps the resize below from cutting groups off head.
    if (given > 8 || (!compressed && given != 8) || (compressed && given == 8)) return std::nullopt;
    // "fe80::1" has one group on each side: head grows to seven groups with zeros, then tail makes
    // it eight.
    head.resize(8 - tail.size(), 0);
    head.insert(head.end(), tail.begin(), tail.end());
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(head[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(head[i] & 0xFF);
    }
    return bytes;
}

bool IsLoopbackIpv6(std::string_view text) {
    // The zone, as in "fe80::1%eth0", names an interface and would make the parser refuse the
    // address.
    text = text.substr(0, text.find('%'));
    const auto bytes = Ipv6(text);
    if (!bytes) return false;
    static constexpr std::array<std::uint8_t, 16> kLoopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 1};
    // An IPv4 address in IPv6 form: ten zero bytes, two of 0xFF, then the four IPv4 bytes, the
    // first of which is 127 for loopback.
    const bool mapped =
        std::all_of(bytes->begin(), bytes->begin() + 10, [](auto b) { return b == 0; }) &&
        (*bytes)[10] == 0xFF && (*bytes)[11] == 0xFF;
    return *bytes == kLoopback || (mapped && (*bytes)[12] == 127);
}

class FixedEndpoint : public ServiceEndpoint {
public:
    // loopback_ is computed from base_, as the parameter has been moved from by then. Members are
    // initialized in the order of declaration, so base_ must stay declared before loopback_.
    explicit FixedEndpoint(std::string base)
        : base_(std::move(base)), loopback_(IsLoopbackAddress(base_)) {}

    std::optional<std::string> Base() override { return base_; }
    std::string FirstBase() const override { return base_; }
    bool Loopback() const override { return loopback_; }
    bool OwnedByThisUser() const override { return false; }

private:
    std::string base_;
    bool loopback_;
};

class OwnServiceEndpoint : public ServiceEndpoint {
public:
    explicit OwnServiceEndpoint(RefreshFiles files) : files_(std::move(files)) {}

    std::optional<std::string> Base() override {
        // Places() can throw before service_ is set; the next call then starts over.
        if (!service_) service_ = std::make_unique<OwnService>(Places());
        return service_->EnsureRunning();
    }
    std::string FirstBase() const override { return LoopbackBase(kPreferredServicePort); }
    bool Loopback() const override { return true; }
    bool OwnedByThisUser() const override { return true; }

private:
    // The service is started with the settings file the program reads, whose proxy it
    // goes out through.
    OwnServicePlaces Places() const {
        OwnServicePlaces places;
        try {
            places.folder = OwnServiceFolder();
            places.logFile = OwnServiceLogFile();
        } catch (const OwnServiceFolderError& error) {
            throw OwnServiceStartError(OwnServiceStartError::Reason::NoFolder, {}, error.what());
        }
        places.executable = ProgramDirectory() / std::string(build::kServiceExecutable);
        places.arguments = {"--settings", PathText(files_.settings)};
        if (!files_.settingsDefaults.empty())
            places.arguments.insert(places.arguments.end(),
                                    {"--settings-defaults", PathText(files_.settingsDefaults)});
        return places;
    }

    RefreshFiles files_;
    std::unique_ptr<OwnService> service_;
};

}  // namespace

bool IsLoopbackAddress(std::string_view base) {
    const std::size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    std::string_view authority = base.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close != std::string_view::npos && IsLoopbackIpv6(authority.substr(1, close - 1));
    }
    std::string host = AsciiLower(authority.substr(0, authority.find(':')));
    if (host.ends_with('.')) host.pop_back();
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    const auto v4 = Ipv4(host);
    return v4 && (*v4)[0] == 127;
}

std::unique_ptr<ServiceEndpoint> MakeServiceEndpoint(const std::string& configured,
                                                     const RefreshFiles& files) {
    if (configured == kOwnService) return std::make_unique<OwnServiceEndpoint>(files);
    return std::make_unique<FixedEndpoint>(configured);
}

// The base takes the place of the prefix and the port digits, and the rest is kept: an address
// with port 5000 and path "/week" gets the base's port, followed by "/week". The base must
// therefore not end in a slash.
std::u16string OnOwnServiceBase(const std::u16string& address, const std::string& base) {
    static constexpr std::u16string_view kOwnPrefix = u"http://127.0.0.1:";
    if (!address.starts_with(kOwnPrefix)) return address;
    std::size_t end = kOwnPrefix.size();
    while (end < address.size() && address[end] >= u'0' && address[end] <= u'9') ++end;
    return FromUtf8(base) + address.substr(end);
}

}  // namespace velmaro
