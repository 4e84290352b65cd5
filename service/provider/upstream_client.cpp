/*
 * Fetches one URL from the provider with libcurl and reports the outcome as an UpstreamAnswer,
 * failures included. Get makes a handle of its own for each call, lets Prepare and ApplyProxy set
 * it up, runs the transfer and hands the result to Read. KeepHeader fills in the answer's two
 * dates while the transfer is still running. The calls share only the client's constant address
 * and certificate file and its atomic cancel flag, which is what lets them run side by side.
 */
#include "provider/upstream_client.h"

#include <memory>
#include <stdexcept>

#include <curl/curl.h>

#include "build_config.h"
#include "http/capped_body.h"
#include "http/curl_start.h"
#include "http/curl_transfer.h"
#include "text/ascii_case.h"
#include "text/white_space.h"

namespace velmaro::service {

namespace {

// The schemes the call offers a proxy's login in: whatever login https_proxy holds,
// in any scheme; a named proxy's as SetProxy offers it.
unsigned long OfferedSchemes(const UpstreamProxy& proxy) {
    return proxy.kind == UpstreamProxy::Kind::Named ? ProxySchemesFor(proxy.login)
                                                    : kEveryProxyScheme;
}

const std::string kUserAgent = UpstreamUserAgent();

// Keeps the answer's Expires and Last-Modified; a proxy's answer to a CONNECT, which
// comes first, is replaced by the provider's.
std::size_t KeepHeader(char* data, std::size_t size, std::size_t count, void* to) {
    auto& answer = *static_cast<UpstreamAnswer*>(to);
    // libcurl does not end the line with a zero, so its length has to come from size and count.
    const std::string_view line(data, size * count);
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
        // The names passed in include the colon, so what follows them is the value with its spaces
        // and line end.
        if (line.size() <= name.size() || !SameAsciiText(line.substr(0, name.size()), name))
            return std::nullopt;
        return std::string(TrimWhiteSpace(line.substr(name.size())));
    };
    // A status line opens a new block of headers, so whatever an earlier block left is dropped.
    if (line.starts_with("HTTP/")) {
        answer.expires.clear();
        answer.lastModified.clear();
    } else if (auto expires = value("expires:")) {
        answer.expires = std::move(*expires);
    } else if (auto modified = value("last-modified:")) {
        answer.lastModified = std::move(*modified);
    }
    // Any other number would make libcurl abort the transfer.
    return size * count;
}

// Where the call goes out; false when libcurl refuses the proxy settings.
bool ApplyProxy(CURL* handle, const UpstreamProxy& proxy) {
    switch (proxy.kind) {
        case UpstreamProxy::Kind::Environment:
            // CURLOPT_PROXY stays unset, since setting it would stop libcurl from reading the
            // environment variables.
            return curl_easy_setopt(handle, CURLOPT_PROXYAUTH, OfferedSchemes(proxy)) == CURLE_OK;
        case UpstreamProxy::Kind::Direct:
            // An empty string, unlike an unset option, turns off the environment's proxy as well.
            return curl_easy_setopt(handle, CURLOPT_PROXY, "") == CURLE_OK;
        case UpstreamProxy::Kind::Named:
            break;
    }
    return SetProxy(handle, proxy.address, proxy.port, proxy.login, proxy.password,
                    ProxyLogin::AsTheProxyAsks);
}

}  // namespace

std::string UpstreamUserAgent() {
    return "velmaro-forecast-service/" + std::string(build::kVersion) +
           " (+https://github.com/velmaro/velmaro)";
}

UpstreamClient::UpstreamClient(std::string base, std::filesystem::path caFile)
    : base_(std::move(base)), caFile_(std::move(caFile)) {
    // Done here so that no Get can ask for a handle before libcurl is started.
    if (!StartCurlOnce()) throw std::runtime_error("libcurl cannot start");
}

UpstreamAnswer UpstreamClient::Get(const UpstreamRequest& request,
                                   const UpstreamProxy& proxy) const {
    UpstreamAnswer answer;
    // Fails before anything is sent; status stays 0 and took stays zero.
    if (!proxy.problem.empty()) {
        answer.error = proxy.problem;
        return answer;
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        answer.error = "libcurl has no handle";
        return answer;
    }
    const std::string url = base_ + request.pathAndQuery;
    CappedBody body{kMaxBodyBytes};
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    // libcurl is given pointers to body, answer and error, not copies, so all three must stay in
    // place during the transfer.
    Prepare(handle, url, body, answer, error);
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers) {
        curl_slist* more = curl_slist_append(headers, header.c_str());
        // A failed append returns null and leaves the old list as it was, so headers still points
        // to the list that must be freed.
        if (more == nullptr) break;
        headers = more;
    }
    // libcurl does not copy the list either; this owner keeps it alive past curl_easy_perform.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(
        headers, curl_slist_free_all);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    if (!ApplyProxy(handle, proxy)) {
        answer.error = "libcurl refuses the proxy " + proxy.address;
        return answer;
    }
    // A steady clock, so that setting the system's time during the call cannot distort took.
    const auto started = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(handle);
    answer.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // Called after a failed transfer too, because a proxy's refusal of a CONNECT reaches us as
    // one.
    Read(handle, result, body, error, OfferedSchemes(proxy), answer);
    return answer;
}

void UpstreamClient::Prepare(CURL* handle, const std::string& url, CappedBody& body,
                             UpstreamAnswer& answer, char* error) const {
    SetCommonOptions(handle, kMaxBodyBytes, error);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
    // Includes the time to connect: a connection made after 4 s leaves 11 s for the rest.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(kRequestTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &answer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, KeepHeader);
    // libcurl copies string options, so the temporary may go at the end of the statement.
    if (!caFile_.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile_.string().c_str());
    // Asked often during a transfer; a non-zero answer ends it.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    // The transfer reads the flag through this pointer, so the client must outlive its calls.
    // Nothing sets the flag back, so one Cancel ends later transfers as well.
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &cancelled_);
    // The plus sign makes the lambda a plain function pointer, a conversion the variadic
    // curl_easy_setopt would not ask for.
    curl_easy_setopt(
        handle, CURLOPT_XFERINFOFUNCTION,
        +[](void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
            return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
        });
}

void UpstreamClient::Read(CURL* handle, CURLcode result, CappedBody& body, const char* error,
                          unsigned long allowed, UpstreamAnswer& answer) {
    // A 407 comes as the answer's status through a proxy to an http provider, and as
    // the CONNECT's to an https one. Only the proxy answers a CONNECT, so its 401 is
    // a refused login too (tinyproxy answers a wrong one so).
    long connectStatus = 0;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Tested before the transfer's own result, or a refused CONNECT would be reported as a general
    // connection failure. A plain 401 in status is the provider's and counts as an ordinary
    // answer.
    if (connectStatus == 407 || connectStatus == 401 || status == 407) {
        answer.status = 407;
        answer.proxyRefusedLogin = true;
        answer.error = "the proxy refused the login";
        // The scheme tried, of those the proxy offered; never the login itself.
        long available = 0;
        curl_easy_getinfo(handle, CURLINFO_PROXYAUTH_AVAIL, &available);
        const auto offered = static_cast<unsigned long>(available);
        // If the proxy offers Basic and Digest but only Basic was allowed, the mask leaves Basic
        // to be named. With nothing in common, the next branch names what the proxy asks for.
        if (const std::string tried = SafestProxyScheme(offered & allowed); !tried.empty())
            answer.error += " in " + tried;
        else if (const std::string asked = SafestProxyScheme(offered); !asked.empty())
            answer.error += ": it asks for " + asked + ", and no login is set";
    } else if (const auto failure = TransferFailure(result, body, error)) {
        // Status stays 0 and the body empty, though KeepHeader may already have filled in the
        // dates.
        answer.error = *failure;
    } else {
        // Any status is an answer here, 404 and 500 too; judging it is left to the caller.
        answer.status = status;
        answer.body = std::move(body.bytes);
    }
}

}  // namespace velmaro::service
