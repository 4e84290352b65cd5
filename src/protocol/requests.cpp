/*
 * Builds the request targets and week page addresses from the names in the header. The three
 * targets share StationQuery, which escapes the station code; the callers put the service's base
 * in front of them. The two address functions take the base themselves and return UTF-16.
 */
#include "protocol/requests.h"

#include "text/utf8.h"

namespace velmaro {
namespace {

// Escaping here keeps a code holding & or = from adding parameters of its own.
std::string StationQuery(std::string_view stationCode) {
    return std::string(kStationParameter) + "=" + EncodeQueryValue(stationCode);
}

}  // namespace

std::string EncodeQueryValue(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : bytes) {
        // As a plain char, a byte from 0x80 up could be negative and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            // The high half comes first: 0xCF gives 12 and 15, written %CF.
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

std::string PayloadTarget(std::string_view stationCode) {
    return std::string(kForecastPath) + "?" + StationQuery(stationCode);
}

std::string WeekPageTailTarget(std::string_view stationCode) {
    return std::string(kForecastPath) + "?" + std::string(kWeekPageTailFlag) + "&" +
           StationQuery(stationCode);
}

std::string OfficialTextTarget(std::string_view stationCode) {
    return std::string(kOfficialTextPath) + "?" + StationQuery(stationCode);
}

std::u16string FirstWeekPageAddress(std::string_view base) {
    return FromUtf8(std::string(base) + std::string(kFirstWeekPagePath));
}

// Only the base and path are converted from UTF-8; the tail is already UTF-16 and is appended
// without percent-encoding.
std::u16string WeekPageAddress(std::string_view base, std::u16string_view tail) {
    return FromUtf8(std::string(base) + std::string(kWeekPagesPath)) + std::u16string(tail);
}

}  // namespace velmaro
