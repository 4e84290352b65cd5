#include "ui/widgets/text_fit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace velmaro {
namespace {

constexpr int kEdgeMargin = 8;
// Room beside a push button's text for its frame.
constexpr int kButtonPadding = 12;

// How wide the area is that the control's parent gives it: a tab page is as wide as
// its tab widget (it may not be laid out yet), anything else as its parent.
int RoomOf(const QWidget& control, const QWidget& root) {
    for (const QWidget* up = control.parentWidget(); up != nullptr && up != &root;
         up = up->parentWidget()) {
        if (const auto* tabs = qobject_cast<const QTabWidget*>(up)) return tabs->width();
    }
    return control.parentWidget() != nullptr ? control.parentWidget()->width() : root.width();
}

bool IsSingleLineText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return !label->wordWrap() && !label->text().contains(QLatin1Char('\n'));
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr;
}

// A push button's size hint holds a style's minimum width besides its text; its text
// is what must fit.
QSize NeededSize(const QWidget& control) {
    const QSize hint = control.sizeHint();
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return {button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding,
                hint.height()};
    return hint;
}

}  // namespace

void FitControlsToText(QWidget& root) {
    for (QWidget* control : root.findChildren<QWidget*>()) {
        if (!IsSingleLineText(*control)) continue;
        const QSize needed = NeededSize(*control);
        QRect place = control->geometry();
        const int widest =
            std::max(place.width(), RoomOf(*control, root) - place.x() - kEdgeMargin);
        place.setWidth(std::clamp(needed.width(), place.width(), widest));
        place.setHeight(std::max(place.height(), needed.height()));
        if (place != control->geometry()) control->setGeometry(place);
    }
}

}  // namespace velmaro
