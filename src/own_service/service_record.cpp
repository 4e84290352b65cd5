/*
 * Keeps the service's port as a line of decimal text in service.port. Reading is strict, so
 * damaged text counts as no record, and removal relies on that same reading to see whose port is
 * there.
 */
#include "own_service/service_record.h"

#include <charconv>
#include <string>
#include <system_error>

#include "platform/file_io.h"
#include "text/white_space.h"

namespace velmaro {
namespace {

constexpr const char* kRecordName = "service.port";

}  // namespace

std::optional<int> RecordedServicePort(const std::filesystem::path& folder) {
    const auto bytes = ReadBytes(folder / kRecordName);
    if (!bytes) return std::nullopt;
    const std::string_view text = TrimWhiteSpace(*bytes);
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The number must fill the whole trimmed text: "8765\n" gives 8765, while "8765x", "0" and
    // "70000" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 ||
        port > 65535)
        return std::nullopt;
    return port;
}

bool RecordServicePort(const std::filesystem::path& folder, int port) {
    return ReplaceFileContents(folder / kRecordName, std::to_string(port) + "\n");
}

void ForgetServicePort(const std::filesystem::path& folder, int port) {
    // No record is unequal to every port, so this returns then too.
    if (RecordedServicePort(folder) != port) return;
    std::error_code ignored;
    std::filesystem::remove(folder / kRecordName, ignored);
}

}  // namespace velmaro
