#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmaro {

// An owned, counted list of 8-bit fields. Each user keeps one list for the life of
// the process and splits into it again and again.
struct FieldList {
    bool Allocated = false;  // the list's documented state, which FieldAt reads
    std::int32_t Count = 0;
    std::unique_ptr<std::string[]> Items;
};

// Replaces the list's items with the pieces of text between non-overlapping
// occurrences of delimiter, found left to right. Empty pieces are kept. An empty
// delimiter leaves the list as it was. Delimiter and text are taken by value, so
// they may be copies of the list's own items.
void SplitFields(FieldList& list, std::string delimiter, std::string text);

// A copy of item index, or an empty string when there is none.
std::string FieldAt(const FieldList& list, std::int32_t index);

// Leading white space, one optional sign, decimal digits up to the first other byte.
// No digits gives 0; values beyond 32 bits wrap modulo 2^32. Never fails.
std::int32_t FieldToInt(std::string_view field);

}  // namespace velmaro
