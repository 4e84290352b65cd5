#pragma once

#include <string>

#include "text/utf8.h"

namespace velmaro {

// Windows' wide strings are UTF-16, as the program's own u16strings are.
inline std::wstring WideFromUtf8(const std::string& utf8) {
    const std::u16string text = FromUtf8(utf8);
    return {text.begin(), text.end()};
}

inline std::string Utf8FromWide(const wchar_t* text) {
    if (text == nullptr) return {};
    const std::wstring wide(text);
    return ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace velmaro
