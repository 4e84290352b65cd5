#pragma once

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

}  // namespace velmaro
