/*
 * Listens to the application-wide focusChanged signal, moves an overlay around the focused child
 * of its parent window and paints a two-tone frame there.
 */
#include "ui/focus_ring.h"

#include <QApplication>
#include <QPainter>

namespace velmaro {
namespace {

constexpr int kMargin = 2;

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void FocusRing::Follow(QWidget* focused) {
    QWidget* window = parentWidget();
    if (focused == nullptr || focused == window || !window->isAncestorOf(focused)) {
        hide();
        return;
    }
    // mapTo also handles nested children: one of 100 x 30 at (10, 20) in the window gives a ring
    // of 104 x 34 at (8, 18).
    const QRect area(focused->mapTo(window, QPoint(0, 0)), focused->size());
    setGeometry(area.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
}

// A dark and a light dotted line, so the frame shows on any part of the background.
void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A one-pixel pen puts drawRect's right and bottom edges one pixel further out, where the
    // widget would clip them.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(frame);
}

}  // namespace velmaro
