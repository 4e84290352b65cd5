// One start-up, measured by startup_bench: either the program's own start-up (the
// same Application that main.cpp builds, up to the first refresh having filled the
// main window) or the floor, a minimal Qt Widgets program with a tray icon, a menu
// and a label. Prints "ready" when done and exits.
//   startup_probe velmaro SERVICE_BASE CITY_LIST SETTINGS_FILE
//   startup_probe floor
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>
#include <memory>

#include "shell/application.h"
#include "ui/fonts.h"
#include "ui/message_boxes.h"
#include "ui/pictures.h"

namespace {

class CountingBoxes : public velmaro::MessageBoxes {
public:
    void ShowMessage(const QString&) override { ++shown; }
    void ShowError(const QString&) override { ++shown; }
    int shown = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc >= 5 && std::strcmp(argv[1], "velmaro") == 0) {
        velmaro::InstallFallbackFonts();
        CountingBoxes boxes;
        velmaro::Application program(velmaro::ApplicationSetup{
            argv[2], {argv[4], argv[3]}, boxes, [](const QUrl&) { return true; }, [] {}});
        QApplication::processEvents();
        std::printf("ready %d\n", boxes.shown);
        return boxes.shown == 0 ? 0 : 1;
    }
    QWidget window;
    QLabel label(QStringLiteral("Москва"), &window);
    QMenu menu;
    menu.addAction(QStringLiteral("Выход"));
    QSystemTrayIcon tray(velmaro::ApplicationIcon());
    tray.setContextMenu(&menu);
    tray.show();
    window.hide();
    QApplication::processEvents();
    std::printf("ready 0\n");
    return 0;
}
