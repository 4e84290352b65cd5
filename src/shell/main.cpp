/*
 * Starts the program: it sets up Qt, makes sure this is the first instance, and then lets
 * RunProgram build the Application and supply the exit code. The builder passed to it receives the
 * exit request that the window later uses to end the program.
 */
#include <memory>

#include <QApplication>
#include <QDesktopServices>

#include "settings/file_locations.h"
#include "shell/Unit2.h"
#include "shell/application.h"
#include "shell/program_run.h"
#include "shell/service_base.h"
#include "ui/fonts.h"
#include "ui/message_boxes.h"
#include "ui/pictures.h"
#include "ui/single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmaro"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmaro.Velmaro"));
    // The main window spends most of its time hidden, and Qt would otherwise quit when the last
    // visible window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start for the same user brings the running program's window forward.
    velmaro::SingleInstance instance;
    // Checked before fonts, settings and windows, so a second start leaves without touching them.
    if (!instance.BecomeFirst()) return 0;

    velmaro::InstallFallbackFonts();
    velmaro::ApplicationIcon();  // decoded once here and kept as the application's icon

    const velmaro::SettingsLocation settings = velmaro::SettingsFileLocation();
    velmaro::QtMessageBoxes boxes;
    // Declared outside the builder so that it lives on after the builder returns, and after boxes,
    // instance and app so that it is destroyed before them.
    std::unique_ptr<velmaro::Application> program;
    return velmaro::RunProgram(boxes, [&](const velmaro::ExitRequest& exit) {
        program = std::make_unique<velmaro::Application>(velmaro::ApplicationSetup{
            velmaro::ServiceBaseOfThisBuild(),
            {settings.file, velmaro::CityListFilePath(), settings.defaults},
            boxes,
            [](const QUrl& url) { return QDesktopServices::openUrl(url); },
            exit});
        QObject::connect(&instance, &velmaro::SingleInstance::showRequested, &program->Form2(),
                         &velmaro::TForm2::ShowFromAnotherStart);
    });
}
