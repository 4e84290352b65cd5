/*
 * Starts the program in a fixed order: Qt, the single-instance check, fonts and icon, then the
 * windows, built inside the callback given to RunProgram, whose result becomes the exit code. A
 * start that finds another one running ends before any window is made.
 */
#include "ui/velmaro_main.h"

#include <memory>

#include <QApplication>
#include <QDesktopServices>

#include "platform/file_locations.h"
#include "ui/Unit2.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/message_boxes.h"
#include "ui/pictures.h"
#include "ui/program_run.h"
#include "ui/single_instance.h"

namespace velmaro {

int VelmaroMain(int& argc, char** argv, const std::string& service) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmaro"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmaro.Velmaro"));
    // Otherwise Qt would end the event loop once the last visible window closes, though the
    // program lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start for the same user brings the running program's window forward.
    SingleInstance instance;
    if (!instance.BecomeFirst()) return 0;

    InstallFallbackFonts();
    ApplicationIcon();  // decoded once here and kept as the application's icon

    const SettingsLocation settings = SettingsFileLocation();
    QtMessageBoxes boxes;
    // Declared after boxes, which it is given, so that it is destroyed first.
    std::unique_ptr<Application> program;
    return RunProgram(boxes, [&](const ExitRequest& exit) {
        program = std::make_unique<Application>(
            ApplicationSetup{service,
                             {settings.file, CityListFilePath(), settings.defaults},
                             boxes,
                             [](const QUrl& url) { return QDesktopServices::openUrl(url); },
                             exit});
        QObject::connect(&instance, &SingleInstance::showRequested, &program->Form2(),
                         &TForm2::ShowFromAnotherStart);
    });
}

}  // namespace velmaro
