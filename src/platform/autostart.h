#pragma once

#include <stdexcept>

namespace velmaro {

// Its text is the one users and their help desks know from the error box; kept so.
class AutoStartError : public std::runtime_error {
public:
    AutoStartError() : std::runtime_error("Failed to set data for 'raveru'") {}
};

// Registers the running executable ("raveru") to start when the user logs on, or
// removes that registration. Setting throws AutoStartError when the registration
// cannot be written; removing never fails.
void ApplyAutoStart(bool enabled);

}  // namespace velmaro
