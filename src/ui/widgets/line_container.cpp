/*
 * Makes the hidden text edit once per parent: Place gives it the object name that the search among
 * direct children finds on the next call.
 */
#include "ui/widgets/line_container.h"

#include <QPlainTextEdit>

namespace velmaro {

void PlaceLineContainer(QWidget& parent, const QString& text, std::span<const Placement> layout) {
    static constexpr char kName[] = "RichEdit1";
    if (parent.findChild<QPlainTextEdit*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return;
    auto* container = Place(new QPlainTextEdit(text, &parent), kName, layout);
    container->hide();
}

}  // namespace velmaro
