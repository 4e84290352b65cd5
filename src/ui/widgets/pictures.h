#pragma once

#include <cstdint>

#include <QIcon>
#include <QPixmap>

namespace velmaro {

inline constexpr int kPictogramSize = 40;

// The pictogram of a weather condition code rendered at 40 x 40 logical pixels for
// the given device pixel ratio, so it stays crisp on dense screens. A null pixmap
// for a code outside the condition table or a missing picture.
QPixmap ConditionPicture(std::int32_t condition, qreal devicePixelRatio);

// The main window's background, 620 x 341 logical pixels, rendered from its vector
// source for the given device pixel ratio.
QPixmap BackgroundPicture(qreal devicePixelRatio);

// The application icon: the tray, the windows, the boxes and the executable. Made by
// the first call, each size decoded when first drawn; later calls return that one.
QIcon ApplicationIcon();

}  // namespace velmaro
