/*
 * Asks Qt anew on each call whether a tray exists.
 */
#include <QSystemTrayIcon>

#include "ui/notification_area.h"

namespace velmaro {

bool NotificationAreaAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace velmaro
