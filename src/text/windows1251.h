#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// Wide text to Windows-1251 bytes, up to the first zero character. Characters the
// code page lacks take the system's best-fit replacement where it has one, else "?".
// The program's own tables cannot fail, so there is no failure result: a caller that
// would treat a failed conversion as empty text gets exactly what it expects.
std::string ToWindows1251(std::u16string_view text);

// Windows-1251 bytes back to wide text. Converting from the fixed code page (not the
// process locale) makes Cyrillic round-trip on every system.
std::u16string ToWideText(std::string_view text);

}  // namespace velmaro
