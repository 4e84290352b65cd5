#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include "platform/file_access_linux.h"
#include "platform/file_io.h"
#include "platform/user_config_directory.h"
#include "settings/secret.h"
#include "settings/user_seal.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::filesystem::path KeyDirectory() { return UserConfigDirectory() / "velmaro"; }

std::filesystem::path KeyPath() { return KeyDirectory() / "password.key"; }

void EnsureSodium() {
    if (sodium_init() < 0) throw SecretError("The password protection library cannot start");
}

// Nothing when there is no key file yet; throws when one is there but unusable, so
// that a damaged key is never silently replaced by a new one.
std::optional<Key> LoadKey() {
    const std::filesystem::path path = KeyPath();
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return std::nullopt;
    const auto bytes = ReadBytes(path);
    if (!bytes) throw SecretError("Unable to read the password key " + PathText(path));
    if (bytes->size() != Key{}.size()) {
        throw SecretError("The password key " + PathText(path) +
                          " is damaged: delete it and enter the proxy password again");
    }
    Key key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// Writes the key to a private temporary file, flushes it and links it into place,
// so the key file is whole whenever it exists. False when another process put its
// key there first.
bool PublishKey(const Key& key, const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(getpid());
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw SecretError("Unable to create the password key " + PathText(path));
    bool ok =
        write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // link() fails when the name exists, where rename() would replace another's key.
    const int linked = ok ? link(temporary.c_str(), path.c_str()) : -1;
    const int linkError = errno;
    unlink(temporary.c_str());
    if (linked == 0) {
        SyncFolder(path.parent_path());
        return true;
    }
    if (ok && linkError == EEXIST) return false;
    throw SecretError("Unable to create the password key " + PathText(path));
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
    if (PublishKey(key, KeyPath())) return key;
    // Another instance made it meanwhile.
    if (auto existing = LoadKey()) return *existing;
    throw SecretError("Unable to create the password key " + PathText(KeyPath()));
}

}  // namespace

std::string SealForThisUser(std::string_view message) {
    EnsureSodium();
    Key key;
    try {
        key = LoadOrCreateKey();
    } catch (const UserConfigDirectoryError& error) {
        throw SecretError(error.what());
    }
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                       '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                          nonce, key.data());
    return sealed;
}

std::optional<std::string> OpenForThisUser(std::string_view sealed) {
    if (sodium_init() < 0) return std::nullopt;
    std::optional<Key> key;
    try {
        key = LoadKey();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    const std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!key || sealed.size() < overhead) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string message(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key->data()) != 0)
        return std::nullopt;
    return message;
}

std::u16string UnreadablePasswordAdvice(const std::filesystem::path& settingsFile) {
    std::u16string key;
    try {
        key = FromUtf8(PathText(KeyPath()));
        if (!LoadKey()) {
            return u"Не найден ключ, которым защищён пароль прокси: " + key +
                   u". Введите пароль прокси в настройках заново.";
        }
    } catch (const std::runtime_error&) {
        // A damaged key is never replaced unasked: the user removes it.
        return u"Ключ, которым защищён пароль прокси, повреждён или не читается: " + key +
               u". Удалите этот файл и введите пароль прокси в настройках заново.";
    }
    return ForeignPasswordAdvice(settingsFile);
}

}  // namespace velmaro
