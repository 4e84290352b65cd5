#include "ui/widgets/pictures.h"

#include <QCoreApplication>
#include <QFile>

#include "protocol/conditions.h"
#include "ui/widgets/picture_rendering.h"
#include "ui/widgets/png_icon_engine.h"

namespace velmaro {

QPixmap ConditionPicture(std::int32_t condition, qreal devicePixelRatio) {
    if (!IsCondition(condition)) return {};
    const QString name =
        QStringLiteral("pictograms/condition-%1").arg(condition, 2, 10, QLatin1Char('0'));
    return RenderPicture(name, QSize(kPictogramSize, kPictogramSize), devicePixelRatio);
}

QPixmap BackgroundPicture(qreal devicePixelRatio) {
    return RenderPicture(QStringLiteral("background"), QSize(620, 341), devicePixelRatio);
}

QIcon ApplicationIcon() {
    // Made once and shared by the windows, the boxes and the tray icon. It is not made
    // the application's window icon: each window of the program's sets it, while a
    // window of Qt's own, the tray icon's on X11 among them, would send every size to
    // the window system, and decode it, as the program starts.
    static QIcon* icon = nullptr;
    if (icon == nullptr) {
        std::vector<PngIconEngine::File> files;
        for (const int size : {16, 32, 48, 256}) {
            const QString path = QStringLiteral(":/velmaro/icon/velmaro-%1.png").arg(size);
            if (QFile::exists(path)) files.push_back({size, path});
        }
        icon = new QIcon(files.empty() ? QIcon() : QIcon(new PngIconEngine(std::move(files))));
        // Released with the application, as Qt releases its own pictures.
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}

}  // namespace velmaro
