#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// A lenient Base64 (MIME) decoder that never rejects its input. Each character is
// one byte (above U+00FF counts as "?"); only whole groups of four are decoded, a
// group ending in "=" gives two bytes and one ending in "==" gives one. Characters
// outside the alphabet are neither skipped nor reported: they decode as zero bits.
std::string DecodeBase64Lenient(std::u16string_view text);

// Standard Base64 with "=" fill, no line breaks: what the forecast service sends.
std::string EncodeBase64(std::string_view bytes);

}  // namespace velmaro
