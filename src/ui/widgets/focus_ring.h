#pragma once

#include <QWidget>

namespace velmaro {

// A frame drawn around the child of its window that the keyboard moved the focus to,
// for windows whose controls (labels, links) draw no focus of their own; made after
// those controls. It takes no clicks and is no part of the accessibility tree.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    explicit FocusRing(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Surround(QWidget* focused);
};

}  // namespace velmaro
