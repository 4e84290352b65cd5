#pragma once

#include <optional>
#include <string>

#include <curl/curl.h>

#include "http/capped_body.h"

namespace velmaro {

// What both HTTP clients, the program's and the service's, ask of a libcurl handle:
// http and https only, no redirects, no signals, the body gathered into a
// CappedBody (set per transfer with CURLOPT_WRITEDATA) and refused past `bodyLimit`,
// libcurl's own words on a failure in `error`.
void SetCommonOptions(CURL* handle, std::size_t bodyLimit, char* error);

// A proxy by address and port (0: the address's own or libcurl's default; an empty
// address: none), with its login, if any, offered by Basic authentication with every
// request, unasked, also for the CONNECT of an https address. False when libcurl
// refuses one of them.
bool SetProxy(CURL* handle, const std::string& address, long port, const std::string& login,
              const std::string& password);

// Why a transfer brought no answer: a body over its limit, else libcurl's words;
// nothing when it brought one.
std::optional<std::string> TransferFailure(CURLcode result, const CappedBody& body,
                                           const char* error);

}  // namespace velmaro
