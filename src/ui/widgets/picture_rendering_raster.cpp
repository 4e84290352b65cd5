#include <QImage>

#include "ui/widgets/picture_rendering.h"

namespace velmaro {

// For a Qt without its SVG module: the build rendered each picture from its vector
// source at twice its size, and it is scaled to the density asked for.
QPixmap RenderPicture(const QString& name, QSize size, qreal devicePixelRatio) {
    const QImage image(QStringLiteral(":/velmaro/%1.png").arg(name));
    if (image.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace velmaro
