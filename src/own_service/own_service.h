#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "own_service/service_contract.h"

namespace velmaro {

class DetachedProcess;

// Why the user's own service cannot be started; what() is the detail in English (the
// broken install's path, the service's own last words).
class OwnServiceStartError : public std::runtime_error {
public:
    enum class Reason {
        NotInstalled,  // `place` is the missing executable
        EndedAtOnce,   // `place` is the log that holds what the service said
        NoFolder,      // the user has no private folder for it; `place` is empty
    };
    OwnServiceStartError(Reason reason, std::filesystem::path place, const std::string& detail)
        : std::runtime_error(detail), reason(reason), place(std::move(place)) {}

    Reason reason;
    std::filesystem::path place;
};

// What the program needs to find and start its user's own forecast service.
struct OwnServicePlaces {
    std::filesystem::path folder;      // OwnServiceFolder(): the record and the lock
    std::filesystem::path executable;  // the service, beside the program
    std::filesystem::path logFile;     // where a started service writes
    std::vector<std::string> arguments;
};

// The program's side of its user's own forecast service: the service's address when
// a service of this user's answers at the recorded port, after starting one when
// none does. A listener of another user's is never used, and a second copy is never
// started while this user's runs (the service's lock sees to that too).
class OwnService {
public:
    static constexpr std::chrono::milliseconds kProbeTimeout{1'000};
    // How long a start may take before the refresh gives up on it.
    static constexpr std::chrono::milliseconds kStartTimeout{10'000};
    // A log past this size is kept as one older file when the service starts anew.
    static constexpr std::uintmax_t kLogLimit = 1024 * 1024;

    explicit OwnService(OwnServicePlaces places);
    ~OwnService();

    // "http://127.0.0.1:PORT" of this user's running service; nothing when none runs.
    std::optional<std::string> RunningBase() const;

    // The same, starting the service first when none runs. Nothing when it started
    // but does not answer in time; throws OwnServiceStartError when it cannot start
    // at all (not installed, or it ended at once with an error).
    std::optional<std::string> EnsureRunning();

    const OwnServicePlaces& Places() const { return places_; }

private:
    void Launch();

    OwnServicePlaces places_;
    std::unique_ptr<DetachedProcess> started_;
};

// "http://127.0.0.1:PORT".
std::string LoopbackBase(int port);

}  // namespace velmaro
