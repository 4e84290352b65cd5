#include "http/url_host.h"

#include <cstring>
#include <memory>

#include <curl/curl.h>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include "text/ascii_case.h"

namespace velmaro {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

std::optional<std::string> UrlHost(std::string_view url) {
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) return std::nullopt;
    // Any scheme: the program's libcurl speaks HTTP alone, yet reads every URL.
    if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(),
                     CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr)
        return std::nullopt;
    std::string text(host);
    curl_free(host);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    return text;
}

bool IsLoopbackAddress(std::string_view url) {
    const auto host = UrlHost(url);
    if (!host) return false;
    unsigned char bytes[16] = {};
    if (inet_pton(AF_INET, host->c_str(), bytes) == 1) return bytes[0] == 127;
    if (inet_pton(AF_INET6, host->c_str(), bytes) == 1) {
        static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0, 0, 0, 0, 0, 0, 1};
        static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0,    0,
                                                            0, 0, 0, 0, 0xFF, 0xFF};
        return std::memcmp(bytes, kLoopback, 16) == 0 ||
               (std::memcmp(bytes, kMappedPrefix, 12) == 0 && bytes[12] == 127);
    }
    std::string name = AsciiLower(*host);
    if (name.ends_with('.')) name.pop_back();
    return name == "localhost" || name.ends_with(".localhost");
}

}  // namespace velmaro
