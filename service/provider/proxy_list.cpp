#include "provider/proxy_list.h"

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

// Where `piece` first stands in `text`, letters compared without case.
std::size_t FindPiece(std::string_view text, std::string_view piece) {
    for (std::size_t at = 0; at + piece.size() <= text.size(); ++at)
        if (SameAsciiText(text.substr(at, piece.size()), piece)) return at;
    return std::string_view::npos;
}

// `pattern` with "*" as any run of characters, against all of `text`. The pieces
// between the stars are taken in order, each at its first place: with nothing but
// "*" to stand for text, the first place is never worse than a later one, so no
// choice is tried again and a run of stars costs no more than one.
bool Matches(std::string_view pattern, std::string_view text) {
    const std::size_t firstStar = pattern.find('*');
    if (firstStar == std::string_view::npos) return SameAsciiText(pattern, text);
    const std::string_view head = pattern.substr(0, firstStar);
    const std::string_view tail = pattern.substr(pattern.rfind('*') + 1);
    if (head.size() + tail.size() > text.size() ||
        !SameAsciiText(text.substr(0, head.size()), head) ||
        !SameAsciiText(text.substr(text.size() - tail.size()), tail))
        return false;
    text = text.substr(head.size(), text.size() - head.size() - tail.size());
    pattern = pattern.substr(firstStar, pattern.rfind('*') - firstStar);
    while (!pattern.empty()) {
        pattern.remove_prefix(1);  // the star
        const std::string_view piece = pattern.substr(0, pattern.find('*'));
        pattern.remove_prefix(piece.size());
        if (piece.empty()) continue;
        const std::size_t at = FindPiece(text, piece);
        if (at == std::string_view::npos) return false;
        text.remove_prefix(at + piece.size());
    }
    return true;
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
