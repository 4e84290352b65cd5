#pragma once

#include <string_view>

namespace velmaro {

// What the program and its forecast service agree on besides the requests.

// The port that a user's own service takes when it is free and none is recorded, so
// that on a machine of one user the service is where it always was; also the port a
// service listens on when its options name none.
inline constexpr int kPreferredServicePort = 8765;

// How the service begins the line it writes on standard error before it ends with a
// failure; the program finds that line in the service's log to say why it ended.
inline constexpr std::string_view kServiceErrorPrefix = "velmaro-forecast-service: ";

}  // namespace velmaro
