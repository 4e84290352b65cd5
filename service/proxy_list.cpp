#include "proxy_list.h"

#include <vector>

#include "text/ascii_case.h"

namespace velmaro::service {
namespace {

std::vector<std::string_view> Entries(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        const std::size_t end = list.find_first_of("; \t\r\n");
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty()) entries.push_back(entry);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return entries;
}

// `pattern` with "*" as any run of characters, against all of `text`.
bool Matches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (Matches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    return !text.empty() && AsciiLower(pattern.front()) == AsciiLower(text.front()) &&
           Matches(pattern.substr(1), text.substr(1));
}

}  // namespace

std::string ProxyForScheme(std::string_view list, std::string_view scheme) {
    std::string_view forAll;
    for (const std::string_view entry : Entries(list)) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            if (forAll.empty()) forAll = entry;
        } else if (SameAsciiText(entry.substr(0, equals), scheme)) {
            forAll = entry.substr(equals + 1);
            break;
        }
    }
    if (forAll.empty()) return {};
    // A proxy named with a scheme of its own keeps it.
    if (forAll.find("://") != std::string_view::npos) return std::string(forAll);
    return "http://" + std::string(forAll);
}

bool BypassesProxy(std::string_view host, std::string_view bypassList) {
    for (const std::string_view entry : Entries(bypassList)) {
        if (SameAsciiText(entry, "<local>")) {
            if (host.find('.') == std::string_view::npos) return true;
        } else if (Matches(entry, host)) {
            return true;
        }
    }
    return false;
}

}  // namespace velmaro::service
