#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// KOI8-R bytes to wide text; every byte is one character.
std::u16string FromKoi8r(std::string_view bytes);

}  // namespace velmaro
