/*
 * Fills a page in one pass from left to right, moving the text before each placeholder and then
 * its value into the result. Values are not searched again, so a "{{" inside one comes out as it
 * is.
 */
#include "answers/page_template.h"

#include <algorithm>
#include <stdexcept>

namespace velmaro::service {

std::string FillTemplate(std::string_view page,
                         const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::string filled;
    while (!page.empty()) {
        const std::size_t open = page.find("{{");
        // Without another placeholder open is npos, and substr takes the whole rest of the page.
        filled += page.substr(0, open);
        if (open == std::string_view::npos) break;
        const std::size_t close = page.find("}}", open);
        if (close == std::string_view::npos) throw std::logic_error("a page has an open {{");
        const std::string_view name = page.substr(open + 2, close - open - 2);
        // With a name listed twice, the first value is used.
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const auto& pair) { return pair.first == name; });
        if (value == values.end())
            throw std::logic_error("no value for {{" + std::string(name) + "}} of a page");
        filled += value->second;
        page.remove_prefix(close + 2);
    }
    return filled;
}

}  // namespace velmaro::service
