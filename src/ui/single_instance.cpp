#include "ui/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace velmaro {
namespace {

constexpr int kConnectTimeoutMs = 1'000;
const QByteArray kShowRequest = QByteArrayLiteral("show\n");

}  // namespace

QString SingleInstance::DefaultName() {
#ifdef Q_OS_WIN
    // A named pipe; the user's name keeps two users of one machine apart.
    return QStringLiteral("velmaro-") + qEnvironmentVariable("USERNAME");
#else
    // $XDG_RUNTIME_DIR is the user's own; without it, the temporary folder with
    // the user's id in the name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("velmaro.socket"));
    return QDir::temp().filePath(
        QStringLiteral("velmaro-%1.socket").arg(qEnvironmentVariable("USER")));
#endif
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

bool SingleInstance::AskRunningToShow() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::BecomeFirst() {
    if (AskRunningToShow()) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left by a program that ended without removing it, or another
        // start that got there first.
        if (AskRunningToShow()) return false;
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return true;  // run all the same, alone
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest)) emit showRequested();
            });
        }
    });
    return true;
}

}  // namespace velmaro
