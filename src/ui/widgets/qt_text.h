/*
 * Converts UTF-16 strings to QString by explicit length, embedded nulls included.
 */
#pragma once

#include <string>

#include <QString>

namespace velmaro {

inline QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace velmaro
