/*
 * Cuts text into an owned list of fields and reads single fields back as text or as numbers. The
 * splitter walks the text twice, first to count the pieces and then to copy them.
 */
#include "text/field_list.h"

#include "text/white_space.h"

namespace velmaro {

void SplitFields(FieldList& list, std::string delimiter, std::string text) {
    // An empty delimiter would be found at every position without moving start forward, so the
    // counting loop below would not end.
    if (delimiter.empty()) return;

    std::int32_t count = 0;
    // There is one piece more than there are delimiters: "a,,b" split at "," gives 3, and empty
    // text gives 1 empty piece.
    for (std::size_t start = 0;;) {
        ++count;
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string::npos) break;
        start = found + delimiter.size();
    }

    // One allocation at the final size; the old array goes first.
    list.Items.reset();
    list.Items = std::make_unique<std::string[]>(static_cast<std::size_t>(count));
    list.Count = count;
    list.Allocated = true;

    // This pass must search exactly as the counting pass did, because that count is the size of
    // the array filled here.
    std::size_t start = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string::npos) {
            list.Items[i] = text.substr(start);
            break;
        }
        list.Items[i] = text.substr(start, found - start);
        start = found + delimiter.size();
    }
}

std::string FieldAt(const FieldList& list, std::int32_t index) {
    if (!list.Allocated || index < 0 || index >= list.Count) return {};
    return list.Items[index];
}

std::int32_t FieldToInt(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsWhiteSpace(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Unsigned arithmetic gives the modulo-2^32 wrap without undefined behaviour.
    std::uint32_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(field[i] - '0');
    if (negative) value = 0u - value;
    // "4294967295" has become 0xFFFFFFFF here and is returned as -1.
    return static_cast<std::int32_t>(value);
}

}  // namespace velmaro
