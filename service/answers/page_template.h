#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmaro::service {

// A page with each named placeholder, "{{name}}", replaced by its value, which the
// caller has made safe for where it goes. Throws std::logic_error for a placeholder
// without a value: the pages are built in, so that is the program's own mistake.
std::string FillTemplate(std::string_view page,
                         const std::vector<std::pair<std::string_view, std::string>>& values);

}  // namespace velmaro::service
