#pragma once

#include <filesystem>
#include <memory>

namespace velmaro {

// Held by this user's own service for as long as it runs, so that no second copy
// starts beside it. The system lets go of it when the process ends, however it ends.
class ServiceLock {
public:
    // Takes the lock in the service's folder; nothing when another process has it.
    // Throws OwnServiceFolderError when the lock file cannot be opened or locked.
    static std::unique_ptr<ServiceLock> Take(const std::filesystem::path& folder);

    // Whether a process holds the lock now. Only the user's own processes may enter
    // the folder, so the holder is the user's own service.
    static bool IsHeld(const std::filesystem::path& folder);

    ~ServiceLock();
    ServiceLock(const ServiceLock&) = delete;
    ServiceLock& operator=(const ServiceLock&) = delete;

private:
    struct Handle;
    explicit ServiceLock(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace velmaro
