/*
 * Draws the SVG pictograms and background from the program's resources into pixmaps sized for the
 * screen's density, and gathers the application icon from PNG files, leaving out sizes that are
 * absent.
 */
#include "ui/pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "forecast/day_texts.h"

namespace velmaro {

namespace {

// An SVG picture rendered at size logical pixels for the device pixel ratio.
QPixmap RenderSvg(const QString& path, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // Set only after painting, so that the renderer fills the raw pixels: 40 x 40 at ratio 1.5 is
    // a 60 x 60 pixmap that still lays out as 40 x 40.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace

QPixmap ConditionPicture(std::int32_t condition, qreal devicePixelRatio) {
    // Codes start at 1 and are padded to two digits in the path: 7 loads condition-07.svg.
    if (condition < 1 || condition > kConditionCount) return {};
    const QString path = QStringLiteral(":/velmaro/pictograms/condition-%1.svg")
                             .arg(condition, 2, 10, QLatin1Char('0'));
    return RenderSvg(path, QSize(kPictogramSize, kPictogramSize), devicePixelRatio);
}

QPixmap BackgroundPicture(qreal devicePixelRatio) {
    return RenderSvg(QStringLiteral(":/velmaro/background.svg"), QSize(620, 341), devicePixelRatio);
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        const QString path = QStringLiteral(":/velmaro/icon/velmaro-%1.png").arg(size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace velmaro
