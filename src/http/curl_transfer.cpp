#include "http/curl_transfer.h"

namespace velmaro {

void SetCommonOptions(CURL* handle, std::size_t bodyLimit, char* error) {
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CappedBody::Append);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bodyLimit));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
}

bool SetProxy(CURL* handle, const std::string& address, long port, const std::string& login,
              const std::string& password) {
    const bool named = curl_easy_setopt(handle, CURLOPT_PROXY, address.c_str()) == CURLE_OK &&
                       curl_easy_setopt(handle, CURLOPT_PROXYPORT, port) == CURLE_OK;
    if (!named) return false;
    if (login.empty()) {  // a handle kept for the next transfer forgets an earlier login
        return curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, nullptr) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, nullptr) == CURLE_OK;
    }
    return curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, login.c_str()) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, password.c_str()) == CURLE_OK &&
           // Basic alone makes libcurl offer the login with every request, unasked.
           curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) ==
               CURLE_OK;
}

std::optional<std::string> TransferFailure(CURLcode result, const CappedBody& body,
                                           const char* error) {
    if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return "the answer is larger than " + std::to_string(body.limit / 1024) + " KiB";
    if (result == CURLE_OK) return std::nullopt;
    return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(result));
}

}  // namespace velmaro
