#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/file_io.h"
#include "settings/secret.h"
#include "settings/user_seal.h"
#include "settings/user_config_directory.h"

namespace velmaro {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::filesystem::path KeyDirectory() { return UserConfigDirectory() / "velmaro"; }

std::filesystem::path KeyPath() { return KeyDirectory() / "password.key"; }

void EnsureSodium() {
    if (sodium_init() < 0) throw SecretError("The password protection library cannot start");
}

std::optional<Key> LoadKey() {
    const auto bytes = ReadBytes(KeyPath());
    if (!bytes || bytes->size() != Key{}.size()) return std::nullopt;
    Key key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// The key file is made once, readable by its owner only, inside a private folder.
Key LoadOrCreateKey() {
    if (auto key = LoadKey()) return *key;
    const std::filesystem::path directory = KeyDirectory();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    chmod(directory.c_str(), 0700);

    Key key;
    randombytes_buf(key.data(), key.size());
    const int fd = open(KeyPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another instance may have made it meanwhile.
        if (auto existing = LoadKey()) return *existing;
        throw SecretError("Unable to create the password key " + PathText(KeyPath()));
    }
    const bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         fsync(fd) == 0;
    close(fd);
    if (!written) {
        unlink(KeyPath().c_str());
        throw SecretError("Unable to create the password key " + PathText(KeyPath()));
    }
    return key;
}

}  // namespace

std::string SealForThisUser(std::string_view message) {
    EnsureSodium();
    const Key key = LoadOrCreateKey();
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                          nonce, key.data());
    return sealed;
}

std::optional<std::string> OpenForThisUser(std::string_view sealed) {
    if (sodium_init() < 0) return std::nullopt;
    const auto key = LoadKey();
    const std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!key || sealed.size() < overhead) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string message(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   key->data()) != 0)
        return std::nullopt;
    return message;
}

}  // namespace velmaro
