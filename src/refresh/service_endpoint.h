#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "refresh/refresh_files.h"

namespace velmaro {

// The value of VELMARO_FORECAST_SERVICE that means each user's own local service,
// which the program starts itself; any other value is the address of one service.
inline constexpr std::string_view kOwnService = "own";

// Where the refresh finds the forecast service.
class ServiceEndpoint {
public:
    virtual ~ServiceEndpoint() = default;

    // The service's base address (scheme, host and port), or nothing when the
    // service cannot be reached now. The user's own service is started here when it
    // does not run; throws OwnServiceStartError when it cannot be.
    virtual std::optional<std::string> Base() = 0;

    // The base address that the refresh begins with, before any Base().
    virtual std::string FirstBase() const = 0;

    // Requests go to this machine and never through a proxy.
    virtual bool Loopback() const = 0;

    // Every connection must lead to a process of this user's.
    virtual bool OwnedByThisUser() const = 0;
};

// `configured` is kOwnService or one service's address. The user's own service is
// given the settings files, whose proxy it goes out through.
std::unique_ptr<ServiceEndpoint> MakeServiceEndpoint(const std::string& configured,
                                                     const RefreshFiles& files);

// An address on the user's own service, moved to the port it listens on now: the
// service may have come back on another port since the address was made.
std::u16string OnOwnServiceBase(const std::u16string& address, const std::string& base);

}  // namespace velmaro
