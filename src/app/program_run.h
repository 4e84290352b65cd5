#pragma once

#include <functional>

#include "ui/boxes/message_boxes.h"

namespace velmaro {

// Ends the program through its event loop, so that every window, socket and file
// is released on the way out.
using ExitRequest = std::function<void()>;

// Runs the program until "Выход": start makes the windows and is given the exit
// request they call. An error that escapes start is shown and ends the run with a
// non-zero status. An exit asked for while start still runs (from the tray menu
// during the first refresh's message box) is kept, not lost.
int RunProgram(MessageBoxes& boxes, const std::function<void(const ExitRequest&)>& start);

}  // namespace velmaro
