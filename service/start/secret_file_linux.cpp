/*
 * Reads a password or key file through one descriptor: open it, check it with fstat, read it,
 * close it, and let SecretFromFileText trim and judge the bytes.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "start/secret_file.h"
#include "start/secret_text.h"

namespace velmaro::service {

std::string ReadSecretFile(const std::filesystem::path& file, const std::string& what) {
    const std::string name = what + " " + PathText(file);
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
    struct stat status {};
    std::string problem;
    // Asked of the open descriptor, not the path, so the file checked is the file read.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        problem = name + " is not a regular file";
    else if ((status.st_mode & (S_IROTH | S_IWOTH)) != 0)
        problem = name + " may be read or written by every user: chmod o-rw it";
    else if (static_cast<std::size_t>(status.st_size) > kMostSecretBytes)
        problem = TooLargeForASecret(name);
    std::string bytes;
    if (problem.empty()) {
        // One byte past the limit: a file that grew after fstat fills 4097 bytes and is refused by
        // SecretFromFileText.
        bytes.resize(kMostSecretBytes + 1);
        std::size_t length = 0;
        ssize_t got = 0;
        // Short reads add up; an interrupted read is tried again. End of file, a full buffer or
        // another error ends it.
        while (length < bytes.size() &&
               ((got = read(fd, bytes.data() + length, bytes.size() - length)) > 0 ||
                (got < 0 && errno == EINTR)))
            if (got > 0) length += static_cast<std::size_t>(got);
        if (got < 0) problem = "cannot read " + name + ": " + std::strerror(errno);
        bytes.resize(length);
    }
    close(fd);
    // Thrown only now, so that a refusal also closes the descriptor.
    if (!problem.empty()) throw std::runtime_error(problem);
    return SecretFromFileText(std::move(bytes), name);
}

}  // namespace velmaro::service
