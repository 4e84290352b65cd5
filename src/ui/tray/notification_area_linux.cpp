#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "ui/tray/notification_area.h"

namespace velmaro {
namespace {

constexpr int kWatcherReplyMs = 1'000;

// What Qt asks before it makes a StatusNotifierItem: a watcher on the session bus
// that reports a host (a panel that shows the items).
bool StatusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher).value()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({watcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    // A watcher that hangs must not hold the windows up for long.
    const QDBusMessage reply = bus.call(get, QDBus::Block, kWatcherReplyMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

}  // namespace

bool NotificationAreaAvailable() {
    // On X11 Qt falls back to an XEmbed tray, and notices a tray that comes later.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return QSystemTrayIcon::isSystemTrayAvailable();
    return StatusNotifierHostRegistered() && QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace velmaro
