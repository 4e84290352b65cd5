/*
 * Downloads pages of the forecast service over one libcurl handle and returns them as text. The
 * constructor sets the options the requests share; ApplyConnectionSettings may change the proxy
 * later, and Get performs one blocking GET, checks the result and the status and passes the body
 * to DecodeBody. Handle keeps the buffers libcurl writes to, so body, error text and connection
 * are shared from call to call. A failed transfer or a status outside 200 to 299 ends in
 * DownloadError.
 */
#include "forecast/forecast_client.h"

#include <curl/curl.h>

#include <mutex>

#include "forecast/body_text.h"
#include "text/field_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_NOTHING); });
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
    // libcurl hands over a body in pieces, so they are appended; returning a number other than the
    // bytes received would make it abort the transfer.
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string_view ForecastServiceBase() { return VELMARO_FORECAST_SERVICE; }

// libcurl holds the addresses of body and error, so a Handle must not move while curl is in use;
// living behind a pointer it stays put.
struct ForecastClient::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    std::string proxyHost;
    long proxyPort = 0;
    std::string proxyLogin;
    std::string proxyPassword;
    bool freshConnection = false;
    long connectionsOpened = 0;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
};

ForecastClient::ForecastClient(std::string serviceBase)
    : handle_(std::make_unique<Handle>()), serviceBase_(std::move(serviceBase)) {
    InitialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) throw DownloadError("The HTTP client cannot start");
    handle_->curl = curl;
    // libcurl keeps a pointer to this list, not a copy, so it must live until the handle is
    // cleaned up.
    handle_->headers = curl_slist_append(nullptr, "Accept: text/html, */*");

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // in-memory cookies only
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // One host or proxy at a time: a new connection pushes the previous one out.
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &handle_->body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->error);
    // An explicit empty proxy keeps libcurl away from http_proxy and friends.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    SetTimeouts(kConnectTimeout, kRequestTimeout);
}

ForecastClient::~ForecastClient() {
    curl_easy_cleanup(handle_->curl);
    curl_slist_free_all(handle_->headers);
}

void ForecastClient::SetTimeouts(std::chrono::milliseconds connect,
                                 std::chrono::milliseconds request) {
    // The connect limit covers making the connection, the request limit the whole transfer,
    // connecting included.
    curl_easy_setopt(handle_->curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    curl_easy_setopt(handle_->curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.count()));
}

void ForecastClient::ApplyConnectionSettings(const Settings& settings) {
    Handle& h = *handle_;
    // A connection opened under the earlier settings must not carry the next request.
    h.freshConnection = true;
    // Mode 1 connects directly: the empty host it leaves turns the proxy off. Other modes take the
    // stored proxy.
    if (settings.ConnectionMode == 1) {
        h.proxyHost.clear();
        h.proxyPort = 0;
        h.proxyLogin.clear();
        h.proxyPassword.clear();
    } else {
        h.proxyHost = ToUtf8(settings.ProxyHost);
        h.proxyPort = FieldToInt(ToWindows1251(settings.ProxyPort));
        h.proxyLogin = ToUtf8(settings.ProxyLogin);
        h.proxyPassword = ToUtf8(settings.ProxyPassword);
    }
    CURL* curl = h.curl;
    curl_easy_setopt(curl, CURLOPT_PROXY, h.proxyHost.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, h.proxyPort);
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, h.proxyLogin.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, h.proxyPassword.c_str());
    // Basic alone makes libcurl offer the login with every request, unasked.
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
}

std::u16string ForecastClient::Get(const std::string& url) {
    Handle& h = *handle_;
    // AppendBody only appends, so the previous answer has to go first; the error text is emptied
    // because libcurl may fail without writing one.
    h.body.clear();
    h.error[0] = '\0';
    curl_easy_setopt(h.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h.curl, CURLOPT_FRESH_CONNECT, h.freshConnection ? 1L : 0L);
    const CURLcode result = curl_easy_perform(h.curl);
    // The forced new connection is for one request, whether it succeeded or not; later ones may
    // reuse what is open.
    h.freshConnection = false;
    long connects = 0;
    // Counted before the result is examined, so connections made by a failed transfer are
    // included; a reused one adds 0.
    if (curl_easy_getinfo(h.curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        h.connectionsOpened += connects;
    if (result != CURLE_OK) {
        throw DownloadError(h.error[0] != '\0' ? std::string(h.error)
                                               : std::string(curl_easy_strerror(result)));
    }
    long status = 0;
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw DownloadError("HTTP status " + std::to_string(status) + " for " + url);
    const char* contentType = nullptr;
    curl_easy_getinfo(h.curl, CURLINFO_CONTENT_TYPE, &contentType);
    // The type is null when the answer has no Content-Type; DecodeBody then gets an empty one.
    return DecodeBody(h.body, contentType != nullptr ? contentType : "");
}

long ForecastClient::ConnectionsOpened() const { return handle_->connectionsOpened; }

}  // namespace velmaro
