// The floor of the start-up benchmark: the least a tray gadget of this kind does,
// linked with Qt Widgets alone and nothing of the program's. A label window, a tray
// icon with a menu and an hourly timer; "ready" once its event loop runs.
#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLabel window(QStringLiteral("Москва"));
    window.resize(575, 337);
    QMenu menu;
    menu.addAction(QStringLiteral("Прогноз на неделю"));
    menu.addAction(QStringLiteral("Обновить прогноз"));
    menu.addAction(QStringLiteral("Настройки"));
    menu.addAction(QStringLiteral("Выход"));
    QPixmap iconPixmap(16, 16);
    iconPixmap.fill(Qt::blue);
    QSystemTrayIcon tray{QIcon(iconPixmap)};
    tray.setContextMenu(&menu);
    tray.show();
    QTimer hourly;
    hourly.start(3'600'000);
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
