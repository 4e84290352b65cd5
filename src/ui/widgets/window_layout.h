#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velmaro {

// One row of a window's layout table: a control's designer name and where it sits,
// left, top, width, height (pixels at 96 dots per inch, relative to its parent).
struct Placement {
    const char* name;
    QRect geometry;
};

// The geometry of the named row of a layout table; every name a window places has a
// row, which its layout test checks.
inline QRect GeometryOf(std::span<const Placement> layout, const char* name) {
    const auto row = std::find_if(layout.begin(), layout.end(), [name](const Placement& place) {
        return std::strcmp(place.name, name) == 0;
    });
    Q_ASSERT_X(row != layout.end(), "GeometryOf", name);
    return row != layout.end() ? row->geometry : QRect();
}

// Names a control after its designer name and puts it where the layout table says.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, std::span<const Placement> layout) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(GeometryOf(layout, name));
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
