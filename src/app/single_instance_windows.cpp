/*
 * Carries the show request over a named pipe. A later start connects as a client and writes
 * kShowRequest, while the first start's server reads it in the event loop and emits showRequested.
 */
#include <utility>

#include <QLocalServer>
#include <QLocalSocket>

#include "app/single_instance.h"

namespace velmaro {
namespace {

constexpr int kConnectTimeoutMs = 1'000;

}  // namespace

// A named pipe through Qt's local server.
struct SingleInstance::Listener {
    QLocalServer server;
};

QString SingleInstance::DefaultName() {
    // The user's name keeps two users of one machine apart.
    return QStringLiteral("velmaro-") + qEnvironmentVariable("USERNAME");
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AskRunningToShow() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    // No connection within a second counts as no running copy, and BecomeFirst goes on to Listen.
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kShowRequest);
    // The waits do the sending here, as this can run before the event loop does.
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen() {
    auto listener = std::make_unique<Listener>();
    QLocalServer& server = listener->server;
    // Must be set before listen() to take effect; it limits the pipe to this user.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(name_)) return false;
    connect(&server, &QLocalServer::newConnection, this, [this, &server] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest)) emit showRequested();
            });
        }
    });
    // Moving the pointer leaves the Listener where it is, so the server reference held by the
    // callback stays valid.
    listener_ = std::move(listener);
    return true;
}

void SingleInstance::RemoveStale() { QLocalServer::removeServer(name_); }

}  // namespace velmaro
