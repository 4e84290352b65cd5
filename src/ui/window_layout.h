#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velmaro {

// Names a control after its designer name and puts it at left, top, width, height
// (pixels at 96 dots per inch, relative to its parent).
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A fixed dialog frame: not resizable, no minimise or maximise button, a close button.
inline void UseFixedFrame(QWidget& window, Qt::WindowType kind, QSize clientSize) {
    window.setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setFixedSize(clientSize);
}

// Puts the window, frame included, in the middle of the primary screen's free area.
inline void CentreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    window.move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) +
                (window.pos() - frame.topLeft()));
}

// Shows a hidden or minimised window at its normal size, in front and active.
// Window managers draw a minimise button whatever the flags ask for.
inline void ShowNormalInFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace velmaro
