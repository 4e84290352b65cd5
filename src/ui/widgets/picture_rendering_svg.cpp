#include <QPainter>
#include <QSvgRenderer>

#include "ui/widgets/picture_rendering.h"

namespace velmaro {

// Rendered from the vector source, so it stays crisp at every density.
QPixmap RenderPicture(const QString& name, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(QStringLiteral(":/velmaro/%1.svg").arg(name));
    if (!renderer.isValid()) return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace velmaro
