#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/file_io.h"
#include "settings/secret.h"
#include "settings/user_config_directory.h"
#include "text/base64.h"
#include "text/utf8.h"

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

std::u16string ProtectSecret(std::u16string_view plain) {
    if (plain.empty()) return {};
    EnsureSodium();
    const Key key = LoadOrCreateKey();
    const std::string message = ToUtf8(plain);

    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                      message.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                          nonce, key.data());
    const std::string text =
        EncodeBase64(std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
    return std::u16string(kProtectedMarker) + std::u16string(text.begin(), text.end());
}

std::u16string UnprotectSecret(std::u16string_view stored) {
    if (!stored.starts_with(kProtectedMarker)) return std::u16string(stored);
    if (sodium_init() < 0) return {};
    const auto key = LoadKey();
    if (!key) return {};

    const std::string sealed = DecodeBase64Lenient(stored.substr(kProtectedMarker.size()));
    const std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead) return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string message(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   key->data()) != 0)
        return {};
    return FromUtf8(message);
}

}  // namespace velmaro
