/*
 * Finds the proxy Windows has set for a URL by working through the current user's settings.
 * SystemProxyFor reads them afresh, tries the PAC script or automatic detection if either is set,
 * and falls back to the fixed proxy and its bypass list when that gives no answer. Automatic
 * lookups share one WinHTTP session and run one at a time under a mutex. SystemProxyStamp is
 * separate and looks only at a registry key's write time.
 */
#include <windows.h>
#include <mutex>
#include <optional>
#include <string>
#include <winhttp.h>

#include "http/url_host.h"
#include "provider/proxy_list.h"
#include "provider/system_proxy.h"
#include "text/wide_text_windows.h"

namespace velmaro::service {
namespace {

// The user's settings, read with the strings WinHTTP allocated released.
struct UserSettings {
    bool autoDetect = false;
    std::string pacUrl;
    std::string proxy;
    std::string bypass;
};

UserSettings ReadUserSettings() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    UserSettings settings;
    // On failure the defaults stand: no detection and empty strings, which SystemProxyFor turns
    // into a direct call.
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return settings;
    settings.autoDetect = config.fAutoDetect != FALSE;
    settings.pacUrl = Utf8FromWide(config.lpszAutoConfigUrl);
    settings.proxy = Utf8FromWide(config.lpszProxy);
    settings.bypass = Utf8FromWide(config.lpszProxyBypass);
    // WinHTTP leaves these strings to the caller to free, which must wait until they have been
    // copied above. GlobalFree accepts the null of a setting that is not there.
    GlobalFree(config.lpszAutoConfigUrl);
    GlobalFree(config.lpszProxy);
    GlobalFree(config.lpszProxyBypass);
    return settings;
}

// What automatic detection or the PAC script says for the URL; nothing when they
// give no answer. One WinHTTP session for the process keeps what it detected.
std::optional<UpstreamProxy> AutomaticProxyFor(const std::string& url,
                                               const UserSettings& settings) {
    static std::mutex mutex;
    // Held through the lookup as well, so a slow detection keeps other callers waiting.
    const std::lock_guard lock(mutex);
    // Opened on first use and kept. A failed opening is kept too: every later call then gets
    // nothing here and goes on to the fixed proxy.
    static const HINTERNET session = [] {
        const HINTERNET opened =
            WinHttpOpen(L"velmaro-forecast-service", WINHTTP_ACCESS_TYPE_NO_PROXY,
                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (opened != nullptr) WinHttpSetTimeouts(opened, 5'000, 5'000, 5'000, 5'000);
        return opened;
    }();
    if (session == nullptr) return std::nullopt;
    WINHTTP_AUTOPROXY_OPTIONS options{};
    const std::wstring pac = WideFromUtf8(settings.pacUrl);
    // A PAC address takes the place of detection, even when autoDetect is on as well.
    if (!pac.empty()) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        // Only a pointer is stored, so pac has to outlive the WinHttpGetProxyForUrl call.
        options.lpszAutoConfigUrl = pac.c_str();
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session, WideFromUtf8(url).c_str(), &options, &info))
        return std::nullopt;
    UpstreamProxy proxy;
    proxy.origin = pac.empty() ? "the system's automatic detection" : "the system's PAC script";
    const std::string list = Utf8FromWide(info.lpszProxy);
    GlobalFree(info.lpszProxy);
    GlobalFree(info.lpszProxyBypass);
    proxy.address = ProxyForScheme(list, url.substr(0, url.find(':')));
    // An answer of "no proxy" is still an answer: it comes back as Direct, and the fixed proxy is
    // not consulted. The same holds for a list without an entry for the scheme, such as
    // "http=a:80" for an https URL.
    proxy.kind = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !proxy.address.empty()
                     ? UpstreamProxy::Kind::Named
                     : UpstreamProxy::Kind::Direct;
    return proxy;
}

}  // namespace

std::string SystemProxyStamp() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(
            HKEY_CURRENT_USER,
            L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections", 0,
            KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    FILETIME written{};
    // Asks for the key's last write time alone; every other output is declined with null.
    const LONG result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, &written);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return {};
    return std::to_string(written.dwHighDateTime) + "." + std::to_string(written.dwLowDateTime);
}

UpstreamProxy SystemProxyFor(const std::string& url) {
    const UserSettings settings = ReadUserSettings();
    if (settings.autoDetect || !settings.pacUrl.empty())
        if (auto automatic = AutomaticProxyFor(url, settings)) return *automatic;
    UpstreamProxy proxy;
    proxy.kind = UpstreamProxy::Kind::Direct;
    proxy.origin = "the system's settings";
    // A URL without a host is matched as an empty name, which "<local>" takes because it has no
    // dot.
    if (settings.proxy.empty() ||
        BypassesProxy(UrlHost(url).value_or(std::string()), settings.bypass))
        return proxy;
    proxy.address = ProxyForScheme(settings.proxy, url.substr(0, url.find(':')));
    if (!proxy.address.empty()) proxy.kind = UpstreamProxy::Kind::Named;
    return proxy;
}

}  // namespace velmaro::service
