#pragma once

class QWidget;

namespace velmaro {

// Widens, and heightens, every single-line label, check box, radio button and push
// button under `root` whose place cannot hold its text in the font it has now. The
// places are measured for Tahoma; the font that stands in where Tahoma is missing is
// wider, and cut "Список городс", "Пор". A control grows to the right, never past the
// edge of its tab page or window, and stays where it is otherwise.
void FitControlsToText(QWidget& root);

}  // namespace velmaro
