/*
 * Passes on Qt's own current answer about the system tray.
 */
#include <QSystemTrayIcon>

#include "ui/tray/notification_area.h"

namespace velmaro {

bool NotificationAreaAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace velmaro
