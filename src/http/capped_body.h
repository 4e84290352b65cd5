#pragma once

#include <cstddef>
#include <string>

namespace velmaro {

// A response body gathered by libcurl's write callback, up to a limit: past it the
// callback says so and libcurl ends the transfer with a write error.
struct CappedBody {
    explicit CappedBody(std::size_t byteLimit) : limit(byteLimit) {}

    std::size_t limit;
    std::string bytes;
    bool tooLarge = false;

    // A CURLOPT_WRITEFUNCTION for CURLOPT_WRITEDATA pointing at a CappedBody.
    static std::size_t Append(char* data, std::size_t size, std::size_t count, void* target) {
        auto& body = *static_cast<CappedBody*>(target);
        const std::size_t length = size * count;
        if (length > body.limit - body.bytes.size()) {
            body.tooLarge = true;
            return 0;
        }
        body.bytes.append(data, length);
        return length;
    }
};

}  // namespace velmaro
