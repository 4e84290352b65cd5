#pragma once

#include <nlohmann/json.hpp>

namespace velmaro::service {

// The member `name` of a JSON object; null when there is none or `object` is no object.
inline const nlohmann::json& Member(const nlohmann::json& object, const char* name) {
    static const nlohmann::json kNull;
    if (!object.is_object()) return kNull;
    const auto found = object.find(name);
    return found != object.end() ? *found : kNull;
}

}  // namespace velmaro::service
