/*
 * Makes one blocking HTTP GET per call through libcurl and reports transfer failures as text in
 * the answer. The constructor starts libcurl, so no request can come before that. Each Get opens
 * its own handle, lets CappedBody collect the bytes and has libcurl look at the cancel flag while
 * the transfer runs.
 */
#include "upstream_client.h"

#include <memory>
#include <stdexcept>

#include <curl/curl.h>

#include "http/capped_body.h"
#include "http/curl_start.h"

namespace velmaro::service {

UpstreamClient::UpstreamClient(std::string base) : base_(std::move(base)) {
    if (!StartCurlOnce()) throw std::runtime_error("libcurl cannot start");
}

// An HTTP error is not a failure here: a 404 comes back with its status and body and no error
// text, so the caller has to check both. A redirect is likewise returned as it is.
UpstreamAnswer UpstreamClient::Get(const std::string& pathAndQuery) const {
    UpstreamAnswer answer;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        answer.error = "libcurl has no handle";
        return answer;
    }
    const std::string url = base_ + pathAndQuery;
    CappedBody body{kMaxBodyBytes};
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which can crash a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(kRequestTimeout.count()));
    // Stops a transfer whose announced size is over the limit; CappedBody covers answers that
    // announce none or grow when decoded.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "velmaro-forecast-service");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CappedBody::Append);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    // Asked often during a transfer; a non-zero answer ends it.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &cancelled_);
    // The plus sign turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs.
    curl_easy_setopt(
        handle, CURLOPT_XFERINFOFUNCTION,
        +[](void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
            return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
        });

    const auto started = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(handle);
    answer.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // Tested before the general failure, so that an oversized body is reported as such and not as
    // a broken transfer.
    if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        answer.error = "answer larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        return answer;
    }
    if (result != CURLE_OK) {
        answer.error = error[0] != '\0' ? error : curl_easy_strerror(result);
        return answer;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(body.bytes);
    return answer;
}

}  // namespace velmaro::service
