#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// A response body as text, decoded by the character set it declares: the charset of
// its Content-Type or, for an HTML body without one, a meta charset in the body.
// Knows utf-8, windows-1251, koi8-r, iso-8859-1 and us-ascii; an undeclared or
// unknown set gives one character per byte.
std::u16string DecodeBody(std::string_view body, std::string_view contentType);

}  // namespace velmaro
