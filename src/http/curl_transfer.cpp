#include "http/curl_transfer.h"

#include <utility>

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
              const std::string& password, ProxyLogin offered) {
    const bool named = curl_easy_setopt(handle, CURLOPT_PROXY, address.c_str()) == CURLE_OK &&
                       curl_easy_setopt(handle, CURLOPT_PROXYPORT, port) == CURLE_OK;
    if (!named) return false;
    if (offered == ProxyLogin::AsTheProxyAsks) {
        // An empty name and password ask GSS-API or SSPI for the user's own
        // credentials; several schemes make libcurl wait for the proxy to name its own.
        return curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, login.c_str()) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD,
                                login.empty() ? "" : password.c_str()) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_PROXYAUTH, ProxySchemesFor(login)) == CURLE_OK;
    }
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

unsigned long ProxySchemesFor(const std::string& login) {
    if (!login.empty()) return kEveryProxyScheme;
#ifdef _WIN32
    return CURLAUTH_NEGOTIATE | CURLAUTH_NTLM;
#else
    return CURLAUTH_NEGOTIATE;
#endif
}

std::string SafestProxyScheme(unsigned long offered) {
    // libcurl's own order of preference among the schemes it was allowed.
    static constexpr std::pair<unsigned long, const char*> kOrder[] = {
        {CURLAUTH_NEGOTIATE, "Negotiate"},
        {CURLAUTH_DIGEST, "Digest"},
        {CURLAUTH_NTLM, "NTLM"},
        {CURLAUTH_BASIC, "Basic"}};
    for (const auto& [bit, name] : kOrder)
        if ((offered & bit) != 0) return name;
    return {};
}

std::optional<std::string> TransferFailure(CURLcode result, const CappedBody& body,
                                           const char* error) {
    if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return "the answer is larger than " + std::to_string(body.limit / 1024) + " KiB";
    if (result == CURLE_OK) return std::nullopt;
    return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(result));
}

}  // namespace velmaro
