#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// UTF-16 to UTF-8 and back. Unpaired surrogates and malformed bytes become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace velmaro
