#pragma once

#include <QIcon>
#include <QPixmap>

namespace velmaro {

inline constexpr int kPictogramCount = 17;
inline constexpr int kPictogramSize = 40;

// Pictogram index (0..16, condition code minus one) rendered at 40 x 40 logical
// pixels for the given device pixel ratio, so it stays crisp on dense screens. A
// null pixmap when the index is outside the list or the picture is missing.
QPixmap ConditionPicture(int index, qreal devicePixelRatio);

// The main window's background, 620 x 341 logical pixels, rendered from its vector
// source for the given device pixel ratio.
QPixmap BackgroundPicture(qreal devicePixelRatio);

// The application icon: the tray, both windows and the executable.
QIcon ApplicationIcon();

}  // namespace velmaro
