#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/file_access_linux.h"
#include "platform/file_io.h"

namespace velmaro {
namespace {

// The file a path names, through any symbolic links, also when the last link's
// target does not exist yet (it is then created there); nothing for a loop.
std::optional<std::filesystem::path> ResolvedTarget(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(current, error)) return current;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) return std::nullopt;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = target;
    temporary += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return temporary;
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& contents) {
    const std::optional<std::filesystem::path> resolved = ResolvedTarget(path);
    if (!resolved) return false;
    const std::filesystem::path& target = *resolved;
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || !MayWrite(target))) return false;

    const std::filesystem::path temporary = TemporaryBeside(target);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    if (exists) {
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
        // Only root may give a file away; another user's group-writable file
        // becomes this user's, as any editor that saves by renaming does.
        if (existing.st_uid != geteuid() || existing.st_gid != getegid()) [[maybe_unused]]
            const int ignored = fchown(fd, existing.st_uid, existing.st_gid);
    }
    ok = ok && WriteAll(fd, contents) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

}  // namespace velmaro
