#include "app/velmaro_main.h"

#include <memory>

#include <QApplication>
#include <QDesktopServices>

#include "app/application.h"
#include "app/program_run.h"
#include "app/russian_qt_texts.h"
#include "app/single_instance.h"
#include "platform/file_locations.h"
#include "ui/boxes/message_boxes.h"
#include "ui/widgets/pictures.h"
#include "ui/windows/Unit2.h"

namespace velmaro {

int VelmaroMain(int& argc, char** argv, const std::string& service) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmaro"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmaro.Velmaro"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start for the same user brings the running program's window forward.
    SingleInstance instance;
    if (!instance.BecomeFirst()) return 0;

    InstallRussianQtTexts(app);
    ApplicationIcon();  // made once here and kept as the application's icon

    const SettingsLocation settings = SettingsFileLocation();
    QtMessageBoxes boxes;
    std::unique_ptr<Application> program;
    return RunProgram(boxes, [&](const ExitRequest& exit) {
        program = std::make_unique<Application>(
            ApplicationSetup{service,
                             {settings.file, CityListFilePath(), settings.defaults},
                             boxes,
                             [](const QUrl& url) { return QDesktopServices::openUrl(url); },
                             exit});
        boxes.SetProgramWindows([&program] {
            return program != nullptr ? program->Windows() : std::vector<QWidget*>();
        });
        QObject::connect(&instance, &SingleInstance::showRequested, &program->Form2(),
                         &TForm2::ShowFromAnotherStart);
    });
}

}  // namespace velmaro
