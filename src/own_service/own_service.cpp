#include "own_service/own_service.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "own_service/detached_process.h"
#include "own_service/loopback_owner.h"
#include "own_service/service_lock.h"
#include "own_service/service_record.h"
#include "platform/file_io.h"
#include "text/lines.h"
#include "text/white_space.h"

namespace velmaro {
namespace {

constexpr std::chrono::milliseconds kStartPoll{25};

// What a service that ended at once said last: its last error line (the service
// names itself in those, and prints its usage after them), else the log's last line.
std::string LastWords(const std::filesystem::path& log) {
    std::ifstream file(log, std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 8192);
    if (!file || tail <= 0) return {};
    file.seekg(size - tail);
    std::string text(static_cast<std::size_t>(tail), '\0');
    file.read(text.data(), tail);
    std::vector<std::string_view> lines;
    for (const std::string_view line : SplitLines(TrimWhiteSpace(text), LineBreaks::LfOptionalCr))
        lines.push_back(TrimWhiteSpace(line));
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->starts_with(kServiceErrorPrefix)) return std::string(*line);
    return lines.empty() ? std::string() : std::string(lines.back());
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
    if (!port) return std::nullopt;
    const std::optional<PeerOwner> owner = ListenerOwner(*port, kProbeTimeout);
    // Where the system cannot tell (Wine), the user's service holding its lock vouches
    // for the port it recorded: it removes an earlier record before it listens, and
    // no one else may listen on its port while it does.
    if (owner == PeerOwner::ThisUser ||
        (owner == PeerOwner::Unknown && ServiceLock::IsHeld(places_.folder)))
        return LoopbackBase(*port);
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
            const std::string said = LastWords(places_.logFile);
            throw OwnServiceStartError(OwnServiceStartError::Reason::EndedAtOnce, places_.logFile,
                                       "the forecast service ended at once with exit code " +
                                           std::to_string(*code) + (said.empty() ? "" : ": ") +
                                           said);
        }
    }
    return std::nullopt;
}

void OwnService::Launch() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(places_.executable, error))
        throw OwnServiceStartError(OwnServiceStartError::Reason::NotInstalled, places_.executable,
                                   "the forecast service is not installed: " +
                                       PathText(places_.executable) + " is missing");
    KeepOneOlderLog(places_.logFile, kLogLimit);
    try {
        started_ = DetachedProcess::Start(places_.executable, places_.arguments, places_.logFile);
    } catch (const ProcessStartError& failure) {
        // Said where the service's own words go, for the box to point at.
        std::ofstream(places_.logFile, std::ios::app)
            << "velmaro: the forecast service does not start: " << failure.what() << "\n";
        throw OwnServiceStartError(OwnServiceStartError::Reason::EndedAtOnce, places_.logFile,
                                   failure.what());
    }
}

}  // namespace velmaro
