#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "http/capped_body.h"
#include "provider/upstream_proxy.h"

namespace velmaro::service {

struct UpstreamAnswer {
    long status = 0;  // 0 when no answer came (refused, time-out, too large)
    std::string body;
    std::string error;  // why there is no answer, for the log
    std::chrono::milliseconds took{0};
    // The proxy answered 407 to the login it was given (or to none): status is 407.
    bool proxyRefusedLogin = false;
    // The answer's Expires and Last-Modified, as they came; empty when it had none.
    std::string expires;
    std::string lastModified;
};

// What a call asks for: the path and query after the provider's base address, and
// request headers of its own ("If-Modified-Since: ...").
struct UpstreamRequest {
    std::string pathAndQuery;
    std::vector<std::string> headers = {};
};

// Who asks: the program's name and version and where its makers are found, as the
// providers' terms ask of every request.
std::string UpstreamUserAgent();

// GETs of the forecast provider over libcurl: TLS with the system's certificates
// (or those of caFile instead), 5 s to connect, 15 s for the whole request, redirects
// not followed, at most kMaxBodyBytes of answer, through the proxy given for the
// call, which gets its login with Basic authentication, also for the CONNECT of
// an https provider. Safe to use from several threads at once.
class UpstreamClient {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{5'000};
    static constexpr std::chrono::milliseconds kRequestTimeout{15'000};
    static constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

    explicit UpstreamClient(std::string base, std::filesystem::path caFile = {});

    // The provider's base address, for choosing the proxy of a call.
    const std::string& Base() const { return base_; }

    UpstreamAnswer Get(const UpstreamRequest& request, const UpstreamProxy& proxy = {}) const;

    // Ends the requests under way and every later one at once, as failures.
    void Cancel() { cancelled_ = true; }

private:
    void Prepare(CURL* handle, const std::string& url, CappedBody& body, UpstreamAnswer& answer,
                 char* error) const;
    // `allowed`: the schemes the proxy's login was offered in (CURLAUTH_ bits).
    static void Read(CURL* handle, CURLcode result, CappedBody& body, const char* error,
                     unsigned long allowed, UpstreamAnswer& answer);

    std::string base_;
    std::filesystem::path caFile_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace velmaro::service
