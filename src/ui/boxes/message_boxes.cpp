#include "ui/boxes/message_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

#include "ui/widgets/pictures.h"

namespace velmaro {

// The program's window the box belongs above: the active one, else the first of the
// program's windows that is shown. Nothing when none is on the screen.
QWidget* QtMessageBoxes::WindowToStayAbove() const {
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible() && qobject_cast<QMessageBox*>(active) == nullptr)
        return active;
    if (!programWindows_) return nullptr;
    for (QWidget* window : programWindows_())
        if (window != nullptr && window->isVisible()) return window;
    return nullptr;
}

void QtMessageBoxes::Show(int icon, const QString& text) {
    if (ended_) return;
    // A box with a parent is transient for it, so the window manager keeps it above
    // that window; with no window shown it stays above all, so that a window shown
    // later cannot bury it.
    QWidget* above = WindowToStayAbove();
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QStringLiteral("Velmaro"), text,
                    QMessageBox::Ok, above);
    // In Russian, as the settings dialog's: Qt's translation leaves it "OK".
    box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    box.setWindowIcon(ApplicationIcon());
    // The box holds up the code that opened it, but blocks no window: the tray icon,
    // its menu and both windows stay usable while it is open. Hence its own loop in
    // place of exec(), which would make it modal.
    box.setWindowModality(Qt::NonModal);
    if (above == nullptr) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QEventLoop waiting;
    QObject::connect(&box, &QDialog::finished, &waiting, &QEventLoop::quit);
    box.show();
    waiting.exec();
}

void QtMessageBoxes::ShowMessage(const QString& text) { Show(QMessageBox::NoIcon, text); }

void QtMessageBoxes::ShowError(const QString& text) { Show(QMessageBox::Critical, text); }

}  // namespace velmaro
