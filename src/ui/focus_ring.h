#pragma once

#include <QWidget>

namespace velmaro {

// A frame drawn around whichever child of its window has the keyboard focus, for
// windows whose controls (labels, links) draw no focus of their own. It takes no
// clicks and is no part of the accessibility tree.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    explicit FocusRing(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow(QWidget* focused);
};

}  // namespace velmaro
