#pragma once

namespace velmaro {

// Whether a notification area is there to take the tray icon now.
//
// On Linux, Qt chooses between a StatusNotifierItem and an XEmbed icon once, when
// the first tray icon is made or availability is first asked, and keeps that choice
// for the life of the process. Without X11 (Wayland) only the StatusNotifierItem
// is possible, so there this asks the session bus for a StatusNotifierItem host
// itself and leaves Qt's one decision until a host is there: a panel that starts
// after the program then still gets the icon.
bool NotificationAreaAvailable();

}  // namespace velmaro
