#include "ui/widgets/pictures.h"

#include <QFile>
#include <QGuiApplication>

#include "forecast/day_texts.h"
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
    // Decoded once and kept as the application's own icon, which lives as long as
    // the application: the windows and the tray icon share it.
    QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) return icon;
    std::vector<PngIconEngine::File> files;
    for (const int size : {16, 32, 48, 256}) {
        const QString path = QStringLiteral(":/velmaro/icon/velmaro-%1.png").arg(size);
        if (QFile::exists(path)) files.push_back({size, path});
    }
    if (files.empty()) return icon;
    icon = QIcon(new PngIconEngine(std::move(files)));
    QGuiApplication::setWindowIcon(icon);
    return icon;
}

}  // namespace velmaro
