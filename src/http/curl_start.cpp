#include "http/curl_start.h"

#include <curl/curl.h>

namespace velmaro {

bool StartCurlOnce() {
    // CURL_GLOBAL_ALL starts Winsock on Windows, without which no download works. A
    // function-local static is started once, also when threads ask together.
    static const bool started = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
    return started;
}

}  // namespace velmaro
