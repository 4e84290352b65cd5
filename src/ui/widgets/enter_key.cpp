/*
 * Installs an event filter on a button that turns Enter and Return into clicks; the filter is the
 * button's child and is deleted with it.
 */
#include "ui/widgets/enter_key.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace velmaro {
namespace {

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton& button) : QObject(&button), button_(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // A held key clicks once: its repeats are swallowed without a click.
        if (!key->isAutoRepeat() && button_.isEnabled()) button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};

}  // namespace

void PressOnEnterWhenFocused(QAbstractButton& button) {
    button.installEventFilter(new EnterPresses(button));
}

}  // namespace velmaro
