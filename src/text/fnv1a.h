#pragma once

#include <cstdint>
#include <string_view>

namespace velmaro {

// The 64-bit FNV-1a offset basis.
inline constexpr std::uint64_t kFnv1aBasis = 14695981039346656037ull;

// The 64-bit FNV-1a hash of `text`, from `basis`: a quick, stable hash for tags and
// for numbers that must come out the same on every run, never for secrets.
constexpr std::uint64_t Fnv1a(std::string_view text, std::uint64_t basis = kFnv1aBasis) {
    std::uint64_t hash = basis;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

}  // namespace velmaro
