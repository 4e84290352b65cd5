/*
 * Cuts a byte buffer into views of its lines under one of two line-end rules; the buffer must
 * outlive the result.
 */
#include "text/lines.h"

namespace velmaro {

std::vector<std::string_view> SplitLines(std::string_view bytes, LineBreaks breaks) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = breaks == LineBreaks::AnyOfCrLf ? bytes.find_first_of("\r\n", start)
                                                                : bytes.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        std::size_t cut = end;
        if (breaks == LineBreaks::LfOptionalCr && cut > start && bytes[cut - 1] == '\r') --cut;
        lines.push_back(bytes.substr(start, cut - start));
        // compare shortens its range at the end of the buffer, so a final CR is handled too. Under
        // AnyOfCrLf "a\r\nb" moves on by 2, which avoids an empty line between the two.
        const bool crLf = bytes.compare(end, 2, "\r\n") == 0;
        start = end + (breaks == LineBreaks::AnyOfCrLf && crLf ? 2 : 1);
    }
    return lines;
}

}  // namespace velmaro
