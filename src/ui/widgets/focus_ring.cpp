#include "ui/widgets/focus_ring.h"

#include <QFocusEvent>
#include <QPainter>

namespace velmaro {
namespace {

constexpr int kMargin = 2;

// The frame marks focus that the keyboard moved, as browsers do: a click or the
// window being activated shows none.
bool CameFromKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The focus events tell why the focus moved; focusChanged does not.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child != this && child->focusPolicy() != Qt::NoFocus) child->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && event->type() == QEvent::FocusIn &&
        CameFromKeyboard(static_cast<QFocusEvent*>(event)->reason()))
        Surround(widget);
    else if (event->type() == QEvent::FocusOut)
        hide();
    return false;
}

void FocusRing::Surround(QWidget* focused) {
    const QRect area(focused->mapTo(parentWidget(), QPoint(0, 0)), focused->size());
    setGeometry(area.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
}

// A dark and a light dotted line, so the frame shows on any part of the background.
void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(frame);
}

}  // namespace velmaro
