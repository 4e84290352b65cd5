#include "own_service/own_service.h"

#include <fstream>
#include <system_error>
#include <thread>

#include "own_service/detached_process.h"
#include "own_service/loopback_owner.h"
#include "own_service/service_record.h"
#include "settings/file_io.h"
#include "text/white_space.h"

namespace velmaro {
namespace {

constexpr std::chrono::milliseconds kStartPoll{25};

// The last line the log holds: what a service that ended at once said last.
std::string LastLine(const std::filesystem::path& log) {
    std::ifstream file(log, std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 4096);
    if (!file || tail <= 0) return {};
    file.seekg(size - tail);
    std::string text(static_cast<std::size_t>(tail), '\0');
    file.read(text.data(), tail);
    const std::string_view trimmed = TrimWhiteSpace(text);
    const auto lineStart = trimmed.find_last_of('\n');
    return std::string(lineStart == std::string_view::npos ? trimmed
                                                           : trimmed.substr(lineStart + 1));
}

void KeepOneOlderLog(const std::filesystem::path& log, std::uintmax_t limit) {
    std::error_code error;
    if (std::filesystem::file_size(log, error) <= limit || error) return;
    std::filesystem::rename(log, std::filesystem::path(log) += ".1", error);
}

}  // namespace

std::string LoopbackBase(int port) { return "http://127.0.0.1:" + std::to_string(port); }

OwnService::OwnService(OwnServicePlaces places) : places_(std::move(places)) {}

OwnService::~OwnService() = default;

std::optional<std::string> OwnService::RunningBase() const {
    const auto port = RecordedServicePort(places_.folder);
    if (port && ThisUserListensOn(*port, kProbeTimeout)) return LoopbackBase(*port);
    return std::nullopt;
}

std::optional<std::string> OwnService::EnsureRunning() {
    if (auto base = RunningBase()) return base;
    // A copy started earlier that still runs is coming up, or is stuck: it is waited
    // for, never doubled.
    if (!started_ || started_->ExitCode()) Launch();
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kStartPoll);
        if (auto base = RunningBase()) return base;
        // Exit code 0 is a copy that found another of this user's running, which is
        // then waited for.
        const auto code = started_->ExitCode();
        if (code && *code != 0) {
            const std::string said = LastLine(places_.logFile);
            throw OwnServiceStartError("the forecast service ended at once with exit code " +
                                       std::to_string(*code) + (said.empty() ? "" : ": ") + said);
        }
    }
    return std::nullopt;
}

void OwnService::Launch() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(places_.executable, error))
        throw OwnServiceStartError("the forecast service is not installed: " +
                                   PathText(places_.executable) + " is missing");
    KeepOneOlderLog(places_.logFile, kLogLimit);
    try {
        started_ = DetachedProcess::Start(places_.executable, places_.arguments, places_.logFile);
    } catch (const ProcessStartError& failure) {
        throw OwnServiceStartError(failure.what());
    }
}

}  // namespace velmaro
