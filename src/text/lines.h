#pragma once

#include <string_view>
#include <vector>

namespace velmaro {

// Where lines of a text file end. Both rules drop the line ends and let a final
// break add no line.
enum class LineBreaks {
    // CR LF, a lone CR or a lone LF: the city list, written by hand on any system.
    AnyOfCrLf,
    // LF, with a CR just before it dropped: the settings file, read as the
    // system's profile functions read it.
    LfOptionalCr,
};

// The lines of bytes, viewing into it.
std::vector<std::string_view> SplitLines(std::string_view bytes, LineBreaks breaks);

}  // namespace velmaro
