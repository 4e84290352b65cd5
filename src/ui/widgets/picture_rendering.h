#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace velmaro {

// The artwork named by its path under the program's resources without the file
// extension ("background", "pictograms/condition-01"), drawn at size logical
// pixels for the device pixel ratio. A null pixmap when the picture is missing.
QPixmap RenderPicture(const QString& name, QSize size, qreal devicePixelRatio);

}  // namespace velmaro
