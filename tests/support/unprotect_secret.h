#pragma once

#include <string>
#include <string_view>

#include "settings/secret.h"

namespace velmaro {

// A stored secret as the tests read it back: empty where it cannot be unprotected.
inline std::u16string UnprotectSecret(std::u16string_view stored) {
    return TryUnprotectSecret(stored).value_or(std::u16string());
}

}  // namespace velmaro
