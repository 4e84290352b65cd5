/*
 * Answers from a path's metadata what the effective user may do with it, and flushes folders.
 */
#include "platform/file_access_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmaro {

bool MayWrite(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    // Any one write bit will do: 0444 is refused, 0644 passes.
    if (geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return access(path.c_str(), W_OK) == 0;
}

FolderOfThisUser LookAtFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid())
        return {};
    // 0700 & 077 is 0, so closed; 0750 leaves 050, so open.
    return {true, (status.st_mode & 077) == 0};
}

void SyncFolder(const std::filesystem::path& folder) {
    // An empty path, the parent of a bare file name, means the current folder.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace velmaro
