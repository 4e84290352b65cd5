#pragma once

#include <QList>

class QWidget;

namespace velmaro {

// A window that tells assistive technology which of its widgets to read and in
// which order, independent of the order they are painted in. Decoration and hidden
// containers are left out.
class AccessibleWindow {
public:
    virtual ~AccessibleWindow() = default;
    virtual QList<QWidget*> AccessibleChildren() const = 0;
};

// Gives every AccessibleWindow the window role and its own reading order, and every
// LinkLabel the link role with a press action. Safe to call more than once.
void InstallAccessibleInterfaces();

}  // namespace velmaro
