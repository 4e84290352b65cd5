#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmaro {

class ProcessStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A program started to run on its own: in a session (Linux) or process group
// (Windows) of its own, with no input and its output and errors appended to a log
// file. It goes on when the starter ends; dropping this object does not end it.
class DetachedProcess {
public:
    // Throws ProcessStartError with the reason when it cannot be started.
    static std::unique_ptr<DetachedProcess> Start(const std::filesystem::path& executable,
                                                  const std::vector<std::string>& arguments,
                                                  const std::filesystem::path& logFile);

    ~DetachedProcess();
    DetachedProcess(const DetachedProcess&) = delete;
    DetachedProcess& operator=(const DetachedProcess&) = delete;

    // Its exit code once it has ended; nothing while it runs.
    std::optional<int> ExitCode();

private:
    struct Handle;
    explicit DetachedProcess(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace velmaro
