#pragma once

#include <span>

#include <QString>
#include <QWidget>

#include "ui/widgets/window_layout.h"

namespace velmaro {

// The hidden line container that each window's description names (RichEdit1): never
// shown, holding nothing the program reads (the city list is read without it). A text
// edit lays out its font, and so reads the system's whole font configuration, as it
// is made: each window makes it when it first shows, not while it starts hidden.
// Does nothing when `parent` has it already.
void PlaceLineContainer(QWidget& parent, const QString& text, std::span<const Placement> layout);

}  // namespace velmaro
