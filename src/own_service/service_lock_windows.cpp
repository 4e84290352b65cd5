/*
 * Uses an open handle to service.lock as the lock itself. Take opens the file without sharing and
 * gives the handle to the object it returns, whose destructor closes it. IsHeld tries an open of
 * its own and judges by how that fails.
 */
#include <windows.h>
#include <string>

#include "own_service/own_service_folder.h"
#include "own_service/service_lock.h"

namespace velmaro {

struct ServiceLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

ServiceLock::ServiceLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ServiceLock::~ServiceLock() { CloseHandle(handle_->file); }

std::unique_ptr<ServiceLock> ServiceLock::Take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / L"service.lock";
    // Opened without sharing: a second open fails for as long as this one is held.
    const HANDLE opened = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Another handle to the file is the ordinary sign of a running copy, so it gives nothing;
        // other errors throw. A file left from an earlier run does not count, since OPEN_ALWAYS
        // opens it again.
        if (error == ERROR_SHARING_VIOLATION) return nullptr;
        throw OwnServiceFolderError("cannot open the lock " + file.string() + " (error " +
                                    std::to_string(error) + ")");
    }
    auto handle = std::make_unique<Handle>();
    handle->file = opened;
    return std::unique_ptr<ServiceLock>(new ServiceLock(std::move(handle)));
}

bool ServiceLock::IsHeld(const std::filesystem::path& folder) {
    // Sharing everything does not help against a holder that shares nothing, so the open is still
    // refused while the lock is held. OPEN_EXISTING makes no file: a missing one fails with a
    // different error and reads as not held.
    const HANDLE opened = CreateFileW((folder / L"service.lock").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
        CloseHandle(opened);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace velmaro
