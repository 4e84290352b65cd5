#include "ui/pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace velmaro {

QPixmap ConditionPicture(int index, qreal devicePixelRatio) {
    if (index < 0 || index >= kPictogramCount) return {};
    const QString path = QStringLiteral(":/velmaro/pictograms/condition-%1.svg")
                             .arg(index + 1, 2, 10, QLatin1Char('0'));
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    const int side = qRound(kPictogramSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap BackgroundPicture() { return QPixmap(QStringLiteral(":/velmaro/background.jpg")); }

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        const QString path = QStringLiteral(":/velmaro/icon/velmaro-%1.png").arg(size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace velmaro
