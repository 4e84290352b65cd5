#include "ui/message_boxes.h"

#include <QMessageBox>

namespace velmaro {
namespace {

void Show(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Velmaro"), text, QMessageBox::Ok);
    box.exec();
}

}  // namespace

void QtMessageBoxes::ShowMessage(const QString& text) { Show(QMessageBox::NoIcon, text); }

void QtMessageBoxes::ShowError(const QString& text) { Show(QMessageBox::Critical, text); }

}  // namespace velmaro
