#include "ui/message_boxes.h"

#include <QMessageBox>

namespace velmaro {

void QtMessageBoxes::Show(int icon, const QString& text) {
    if (ended_) return;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QStringLiteral("Velmaro"), text,
                    QMessageBox::Ok);
    // The box holds up the code that opened it, but blocks no other window: the tray
    // icon, its menu and both windows stay usable while it is open.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

void QtMessageBoxes::ShowMessage(const QString& text) { Show(QMessageBox::NoIcon, text); }

void QtMessageBoxes::ShowError(const QString& text) { Show(QMessageBox::Critical, text); }

}  // namespace velmaro
