/*
 * Builds a window with an explanatory text above a row of three buttons. Each button runs the
 * callable handed in for it; the class itself neither watches for a tray nor closes the window.
 */
#include "ui/tray/no_tray_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/enter_key.h"

namespace velmaro {

// Qt::Window keeps this a separate window even when a parent is given.
NoTrayNotice::NoTrayNotice(Actions actions, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TrayNotice"));
    setWindowTitle(QStringLiteral("Velmaro"));
    auto* text = new QLabel(
        QStringLiteral("Область уведомлений не найдена, и значок программы показать негде. "
                       "Прогноз, настройки и выход доступны в этом окне; когда область "
                       "уведомлений появится, значок встанет туда, а окно закроется."),
        this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    auto* buttons = new QHBoxLayout;
    const auto add = [&](const char* name, const QString& caption, std::function<void()> run) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        PressOnEnterWhenFocused(*button);
        // The callable moves into the connection, which ends with this window. It must not be
        // empty, as calling an empty std::function throws.
        connect(button, &QPushButton::clicked, this, std::move(run));
        buttons->addWidget(button);
    };
    add("ShowForecast", QStringLiteral("Прогноз"), std::move(actions.showForecast));
    add("ShowSettings", QStringLiteral("Настройки"), std::move(actions.showSettings));
    add("Exit", QStringLiteral("Выход"), std::move(actions.exitProgram));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // With the width fixed, the wrapped text decides the height.
    setFixedWidth(420);
}

}  // namespace velmaro
