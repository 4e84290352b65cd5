#include <QApplication>
#include <QDesktopServices>

#include <cstdlib>
#include <memory>

#include "settings/city_list.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "ui/fonts.h"
#include "ui/handler_guard.h"
#include "ui/message_boxes.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmaro"));
    QApplication::setQuitOnLastWindowClosed(false);
    velmaro::InstallFallbackFonts();
    QApplication::setWindowIcon(velmaro::ApplicationIcon());

    velmaro::QtMessageBoxes boxes;
    std::unique_ptr<velmaro::Application> program;
    velmaro::RunHandler(boxes, [&] {
        program = std::make_unique<velmaro::Application>(velmaro::ApplicationSetup{
            std::string(velmaro::ForecastServiceBase()),
            {velmaro::SettingsFilePath(), velmaro::CityListFilePath()},
            boxes,
            [](const QUrl& url) { QDesktopServices::openUrl(url); },
            [] { std::exit(0); }});
        QApplication::exec();
    });
    return 0;
}
