#pragma once

#include <functional>

#include "ui/boxes/message_boxes.h"

namespace velmaro {

// Runs one event handler. An error that escapes it is shown in the error box (its
// message, "Velmaro", an error icon); the rest of the handler is skipped and the
// program goes on. Qt never sees an exception. Returns whether the handler finished.
bool RunHandler(MessageBoxes& boxes, const std::function<void()>& handler);

}  // namespace velmaro
