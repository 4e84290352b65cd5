/*
 * Holds the service's lock as an flock on service.lock in its folder. Take hands the open
 * descriptor to the object it returns, and closing that descriptor in the destructor lets the lock
 * go. IsHeld probes the same file through a descriptor of its own.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "own_service/own_service_folder.h"
#include "own_service/service_lock.h"

namespace velmaro {

struct ServiceLock::Handle {
    int fd = -1;
};

ServiceLock::ServiceLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ServiceLock::~ServiceLock() { close(handle_->fd); }

std::unique_ptr<ServiceLock> ServiceLock::Take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "service.lock";
    // O_CLOEXEC keeps a program started by the service from inheriting the descriptor, and with it
    // a lock that would outlast the service.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        throw OwnServiceFolderError("cannot open the lock " + file.string() + ": " +
                                    std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close() may change errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return nullptr;
        throw OwnServiceFolderError("cannot take the lock " + file.string() + ": " +
                                    std::strerror(error));
    }
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    return std::unique_ptr<ServiceLock>(new ServiceLock(std::move(handle)));
}

bool ServiceLock::IsHeld(const std::filesystem::path& folder) {
    const int fd = open((folder / "service.lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Shared, so that two probes at the same moment do not take each other for the service; Take's
    // exclusive lock still refuses it.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
    close(fd);
    return held;
}

}  // namespace velmaro
