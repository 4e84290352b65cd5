#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace velmaro {

class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's only HTTP client: one libcurl handle for the life of the process,
// so cookies and a kept-alive connection carry over from request to request.
class ForecastClient {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{15'000};
    // The whole of one refresh cycle's downloads share this budget.
    static constexpr std::chrono::milliseconds kCycleBudget{60'000};
    // A real answer is a few KiB; anything past this is not the forecast service.
    static constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

    ForecastClient();
    ~ForecastClient();
    ForecastClient(const ForecastClient&) = delete;
    ForecastClient& operator=(const ForecastClient&) = delete;

    // Drops a kept-alive connection, then connects directly when ConnectionMode is Direct
    // and through the settings' proxy otherwise (directly when its host is empty).
    // Environment variables such as http_proxy are never consulted.
    void ApplyConnectionSettings(const Settings& settings);

    // A service on this machine is reached directly whatever the settings say, as
    // browsers never send loopback requests to a proxy: a proxy elsewhere would
    // connect to its own loopback. Applies from the next ApplyConnectionSettings.
    void SetServiceOnLoopback(bool loopback);

    // Every connection must lead to a process of this user's (the user's own
    // service): any local user may listen on a loopback port. A request over any
    // other connection is not sent and fails.
    void RequirePeerOfThisUser(bool required);

    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds cycleBudget);

    // Starts the time budget that the following requests share, until the next call.
    void StartCycle();

    // GET of an absolute address; the body decoded by its declared character set.
    // Throws DownloadError for any failure: a status outside 200-299, a body over
    // kMaxBodyBytes, an unusable proxy port, the cycle's budget spent.
    std::u16string Get(const std::string& url);

    // New connections made so far; a kept-alive connection is reused for free.
    long ConnectionsOpened() const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace velmaro
