/*
 * Supplies Qt's accessibility layer with interfaces for two kinds of widget. Qt calls the
 * installed factory for an object: a LinkLabel gets a link that can be pressed, a widget that is
 * also an AccessibleWindow gets a child list in its own reading order, and anything else is left
 * to Qt's other factories.
 */
#include "ui/widgets/accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include "ui/widgets/link_label.h"

namespace velmaro {
namespace {

class WindowInterface : public QAccessibleWidget {
public:
    WindowInterface(QWidget* window, const AccessibleWindow& order)
        : QAccessibleWidget(window, QAccessible::Window), order_(order) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    // Gives -1 for null and for a widget that is not listed; the index counts the same filtered
    // list that child() uses.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // Built anew on each call, so it follows widgets being shown and hidden: of A, hidden B and C,
    // two remain and C has index 1. isHidden() tells of the widget itself, so children stay listed
    // while only their window is hidden.
    QList<QWidget*> Children() const {
        QList<QWidget*> shown;
        for (QWidget* widget : order_.AccessibleChildren())
            if (widget != nullptr && !widget->isHidden()) shown.append(widget);
        return shown;
    }

    // The same object as the widget, seen through its other base.
    const AccessibleWindow& order_;
};

class LinkInterface : public QAccessibleWidget {
public:
    explicit LinkInterface(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    // An accessible name set on the label wins; otherwise its visible text is the name.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<LinkLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            emit static_cast<LinkLabel*>(widget())->clicked();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (auto* link = qobject_cast<LinkLabel*>(widget)) return new LinkInterface(link);
    // AccessibleWindow is no QObject, so qobject_cast could not find it.
    if (const auto* window = dynamic_cast<const AccessibleWindow*>(widget))
        return new WindowInterface(widget, *window);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    // The initialiser of a static runs once, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace velmaro
