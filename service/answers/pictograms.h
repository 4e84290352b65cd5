#pragma once

#include <cstdint>
#include <string_view>

namespace velmaro::service {

// The program's own pictogram of a condition code as SVG, built into the service
// for its week pages; empty for any other number.
std::string_view ConditionPictogram(std::int32_t condition);

}  // namespace velmaro::service
