#include "ui/boxes/handler_guard.h"

#include <exception>

namespace velmaro {

bool RunHandler(MessageBoxes& boxes, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        boxes.ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        // Something thrown that is not an error object is shown with an empty message.
        boxes.ShowError(QString());
    }
    return false;
}

}  // namespace velmaro
