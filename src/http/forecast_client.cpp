#include "http/forecast_client.h"

#include <optional>

#include <curl/curl.h>

#include "http/body_text.h"
#include "http/capped_body.h"
#include "http/curl_start.h"
#include "http/curl_transfer.h"

namespace velmaro {

struct ForecastClient::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    std::string proxyHost;
    long proxyPort = 0;
    std::string proxyLogin;
    std::string proxyPassword;
    // Why the proxy settings cannot be used; every request fails while it is set.
    std::string proxyProblem;
    bool freshConnection = false;
    long connectionsOpened = 0;
    std::chrono::milliseconds cycleBudget = kCycleBudget;
    std::optional<std::chrono::steady_clock::time_point> cycleDeadline;
    PeerCheck peerCheck;      // empty: every peer is taken
    std::string peerRefusal;  // what the failure says of a refused peer
    // The connection last found to pass the check, by its two ports.
    std::pair<int, int> trustedConnection{0, 0};
    std::string refusedPeer;  // the address of a peer that failed the check
    char error[CURL_ERROR_SIZE] = {};

    // CURLOPT_PREREQFUNCTION: runs once a connection is made or reused, before the
    // request is sent on it.
    static int CheckPeer(void* self, char* remoteIp, char*, int remotePort, int localPort) {
        Handle& h = *static_cast<Handle*>(self);
        if (!h.peerCheck) return CURL_PREREQFUNC_OK;
        const std::pair ports{localPort, remotePort};
        if (ports == h.trustedConnection) return CURL_PREREQFUNC_OK;
        if (!h.peerCheck(localPort, remotePort)) {
            h.refusedPeer = std::string(remoteIp) + ":" + std::to_string(remotePort);
            return CURL_PREREQFUNC_ABORT;
        }
        h.trustedConnection = ports;
        return CURL_PREREQFUNC_OK;
    }
};

ForecastClient::ForecastClient() : handle_(std::make_unique<Handle>()) {
    if (!StartCurlOnce())
        throw DownloadError("The HTTP client cannot start: libcurl failed to initialise");
    CURL* curl = curl_easy_init();
    if (curl == nullptr) throw DownloadError("The HTTP client cannot start");
    handle_->curl = curl;
    handle_->headers = curl_slist_append(nullptr, "Accept: text/html, */*");

    SetCommonOptions(curl, kMaxBodyBytes, handle_->error);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers);
    // The user agent the service has always seen from the program; kept so.
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // in-memory cookies only
    // One host or proxy at a time: a new connection pushes the previous one out.
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
    // An explicit empty proxy keeps libcurl away from http_proxy and friends, and an
    // explicit empty exception list away from no_proxy.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Handle::CheckPeer);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, handle_.get());
    SetTimeouts(kConnectTimeout, kCycleBudget);
}

ForecastClient::~ForecastClient() {
    curl_easy_cleanup(handle_->curl);
    curl_slist_free_all(handle_->headers);
}

void ForecastClient::SetTimeouts(std::chrono::milliseconds connect,
                                 std::chrono::milliseconds cycleBudget) {
    curl_easy_setopt(handle_->curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    handle_->cycleBudget = cycleBudget;
}

void ForecastClient::StartCycle() {
    handle_->cycleDeadline = std::chrono::steady_clock::now() + handle_->cycleBudget;
}

void ForecastClient::RequirePeer(PeerCheck check, std::string refusal) {
    handle_->peerCheck = std::move(check);
    handle_->peerRefusal = std::move(refusal);
    handle_->trustedConnection = {0, 0};
}

void ForecastClient::RefuseRequests(std::string reason) {
    handle_->freshConnection = true;
    handle_->proxyProblem = std::move(reason);
}

void ForecastClient::UseProxy(const std::optional<ProxyAddress>& proxy) {
    Handle& h = *handle_;
    h.freshConnection = true;
    h.proxyHost = proxy ? proxy->host : std::string();
    h.proxyPort = proxy ? proxy->port : 0;
    h.proxyLogin = proxy ? proxy->login : std::string();
    h.proxyPassword = proxy ? proxy->password : std::string();
    h.proxyProblem.clear();
    // Port 0 would mean libcurl's own default, and libcurl refuses a port out of
    // range while keeping the previous one: neither may reach the network.
    const bool usesProxy = !h.proxyHost.empty();
    if (usesProxy && (h.proxyPort < 1 || h.proxyPort > 65535)) {
        h.proxyProblem = "The proxy port " + std::to_string(h.proxyPort) + " is not usable";
        return;
    }
    if (!SetProxy(h.curl, h.proxyHost, h.proxyPort, h.proxyLogin, h.proxyPassword))
        h.proxyProblem = "The proxy settings cannot be applied";
}

std::u16string ForecastClient::Get(const std::string& url) {
    Handle& h = *handle_;
    if (!h.proxyProblem.empty()) throw DownloadError(h.proxyProblem);
    const auto now = std::chrono::steady_clock::now();
    const auto remaining =
        h.cycleDeadline
            ? std::chrono::duration_cast<std::chrono::milliseconds>(*h.cycleDeadline - now)
            : h.cycleBudget;
    if (remaining.count() <= 0) throw DownloadError("The refresh ran out of time before " + url);
    curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));

    // Released after every request, so one large answer is not kept for the
    // life of the process.
    CappedBody body{kMaxBodyBytes};
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &body);
    h.error[0] = '\0';
    h.refusedPeer.clear();
    curl_easy_setopt(h.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h.curl, CURLOPT_FRESH_CONNECT, h.freshConnection ? 1L : 0L);
    const CURLcode result = curl_easy_perform(h.curl);
    h.freshConnection = false;
    long connects = 0;
    if (curl_easy_getinfo(h.curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        h.connectionsOpened += connects;
    if (!h.refusedPeer.empty())
        throw DownloadError("The forecast service at " + h.refusedPeer + " " + h.peerRefusal);
    if (const auto failure = TransferFailure(result, body, h.error)) throw DownloadError(*failure);
    long status = 0;
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw DownloadError("HTTP status " + std::to_string(status) + " for " + url);
    const char* contentType = nullptr;
    curl_easy_getinfo(h.curl, CURLINFO_CONTENT_TYPE, &contentType);
    return DecodeBody(body.bytes, contentType != nullptr ? contentType : "");
}

long ForecastClient::ConnectionsOpened() const { return handle_->connectionsOpened; }

}  // namespace velmaro
