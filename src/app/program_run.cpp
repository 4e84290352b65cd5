#include "app/program_run.h"

#include <QApplication>

#include "ui/boxes/handler_guard.h"

namespace velmaro {

int RunProgram(MessageBoxes& boxes, const std::function<void(const ExitRequest&)>& start) {
    bool exitRequested = false;
    const ExitRequest exit = [&] {
        exitRequested = true;
        // Ends the wait of a box open now, if any, and keeps the code after it
        // from opening another.
        boxes.EndShowing();
        QCoreApplication::exit(0);
    };
    int status = 0;
    const bool started = RunHandler(boxes, [&] {
        start(exit);
        // exec() would forget an exit asked for before it runs.
        if (!exitRequested) status = QApplication::exec();
    });
    return started ? status : 1;
}

}  // namespace velmaro
