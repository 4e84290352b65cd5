#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include "app/single_instance.h"
#include "own_service/own_service_folder.h"
#include "platform/file_access_linux.h"

// A Unix domain socket watched by the event loop: the program needs nothing of Qt
// Network for it, which saves loading that library at every start.
namespace velmaro {
namespace {

constexpr std::chrono::milliseconds kConnectTimeout{1'000};
constexpr std::chrono::milliseconds kConnectRetry{50};
// More than a request needs; a sender that goes on is not read further.
constexpr qsizetype kMostBytesRead = 64;

// The socket address of a path; nothing when the path is too long for one.
std::optional<sockaddr_un> AddressOf(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

const sockaddr* AsSocketAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

// A folder only this user may enter: a directory (not a link) of the user's own
// that nobody else may read or write.
bool IsPrivateFolder(const QByteArray& path) {
    const FolderOfThisUser folder = LookAtFolder(std::filesystem::path(path.toStdString()));
    return folder.ours && folder.closedToOthers;
}

// $XDG_RUNTIME_DIR, which the session makes for the user alone; without one the own
// service's folder in the home, which is the user's alone too. Never a folder in the
// temporary folder, where any other user could make it first.
QByteArray PrivateFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
    try {
        // Made private when missing; one that is not the user's alone is refused.
        return QFile::encodeName(QString::fromStdU16String(OwnServiceFolder().u16string()));
    } catch (const OwnServiceFolderError&) {
        return {};
    }
}

// Whether the other end of a connected local socket runs as this user.
bool PeerIsThisUser(int descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::geteuid();
}

// One later start's connection, read until it ends; closed with its owner.
class Connection : public QObject {
public:
    Connection(int descriptor, SingleInstance& owner)
        : QObject(&owner), descriptor_(descriptor), notifier_(descriptor, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, &owner] {
            char buffer[kMostBytesRead];
            const ssize_t count = ::recv(descriptor_, buffer, sizeof buffer, 0);
            if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (count > 0 && received_.size() < kMostBytesRead) {
                received_.append(buffer, count);
                if (received_.contains(kShowRequest)) {
                    received_.clear();
                    emit owner.showRequested();
                }
                return;
            }
            notifier_.setEnabled(false);
            deleteLater();
        });
    }
    ~Connection() override { ::close(descriptor_); }

private:
    int descriptor_;
    QSocketNotifier notifier_;
    QByteArray received_;
};

}  // namespace

struct SingleInstance::Listener {
    Listener(int descriptor, QByteArray path)
        : descriptor(descriptor),
          path(std::move(path)),
          notifier(descriptor, QSocketNotifier::Read) {}
    ~Listener() {
        notifier.setEnabled(false);
        ::close(descriptor);
        ::unlink(path.constData());
    }

    int descriptor;
    QByteArray path;
    QSocketNotifier notifier;
};

QString SingleInstance::DefaultName() {
    const QByteArray folder = PrivateFolder();
    return folder.isEmpty() ? QString() : QFile::decodeName(folder + "/velmaro.socket");
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AskRunningToShow() {
    const auto address = AddressOf(name_);
    if (!address) return false;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return false;
    // A full backlog refuses for the moment; a missing or dead socket for good.
    int result = -1;
    for (auto waited = std::chrono::milliseconds(0); waited < kConnectTimeout;
         waited += kConnectRetry) {
        result = ::connect(descriptor, AsSocketAddress(*address), sizeof *address);
        if (result == 0 || errno != EAGAIN) break;
        QThread::msleep(static_cast<unsigned long>(kConnectRetry.count()));
    }
    // A few bytes into a fresh local connection go at once. A listener of another
    // user is not this user's program and is told nothing.
    const auto length = static_cast<ssize_t>(std::strlen(kShowRequest));
    const bool asked =
        result == 0 && PeerIsThisUser(descriptor) &&
        ::send(descriptor, kShowRequest, static_cast<std::size_t>(length), MSG_NOSIGNAL) == length;
    ::close(descriptor);
    return asked;
}

bool SingleInstance::Listen() {
    const auto address = AddressOf(name_);
    if (!address) return false;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return false;
    if (::bind(descriptor, AsSocketAddress(*address), sizeof *address) != 0) {
        ::close(descriptor);
        return false;
    }
    // Only this user may ask for the window.
    auto listener = std::make_unique<Listener>(descriptor, QByteArray(address->sun_path));
    if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, SOMAXCONN) != 0)
        return false;
    connect(&listener->notifier, &QSocketNotifier::activated, this, [this] {
        int connection;
        while ((connection = ::accept4(listener_->descriptor, nullptr, nullptr,
                                       SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
            if (PeerIsThisUser(connection))
                new Connection(connection, *this);
            else
                ::close(connection);
        }
    });
    listener_ = std::move(listener);
    return true;
}

void SingleInstance::RemoveStale() {
    const auto address = AddressOf(name_);
    if (address) ::unlink(address->sun_path);
}

}  // namespace velmaro
