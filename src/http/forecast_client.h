#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmaro {

class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A proxy by host and port, with its login (empty for none), offered in Basic.
struct ProxyAddress {
    std::string host;
    long port = 0;
    std::string login;
    std::string password;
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

    // Drops a kept-alive connection, then connects through `proxy`, or directly
    // without one. Environment variables such as http_proxy are never consulted. A
    // port outside 1-65535 fails every request until the next call, as libcurl would
    // otherwise take its own default or keep the previous one.
    void UseProxy(const std::optional<ProxyAddress>& proxy);

    // Every request fails with `reason` until the next UseProxy: the caller found the
    // connection settings unusable.
    void RefuseRequests(std::string reason);

    // Every connection, new or reused, must pass `check` (its local and remote ports)
    // before a request is sent on it; a request over any other is not sent and fails
    // with "The forecast service at ADDRESS " followed by `refusal`.
    using PeerCheck = std::function<bool(int localPort, int remotePort)>;
    void RequirePeer(PeerCheck check, std::string refusal);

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
