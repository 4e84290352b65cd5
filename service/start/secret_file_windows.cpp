#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/file_io.h"
#include "start/secret_file.h"
#include "start/secret_text.h"

namespace velmaro::service {

// Who may read the file is its access list's to say, which the folder it lies in
// gives on Windows; the other checks are those of Linux.
std::string ReadSecretFile(const std::filesystem::path& file, const std::string& what) {
    const std::string name = what + " " + PathText(file);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error) throw std::runtime_error("cannot read " + name + ": " + error.message());
    if (!std::filesystem::is_regular_file(status))
        throw std::runtime_error(name + " is not a regular file");
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMostSecretBytes) throw std::runtime_error(TooLargeForASecret(name));
    std::ifstream stream(file, std::ios::binary);
    std::string bytes(kMostSecretBytes + 1, '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (stream.bad()) throw std::runtime_error("cannot read " + name);
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return SecretFromFileText(std::move(bytes), name);
}

}  // namespace velmaro::service
