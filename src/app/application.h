#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QUrl>

#include "platform/boot_clock.h"
#include "refresh/refresh_cycle.h"
#include "ui/boxes/message_boxes.h"

namespace velmaro {

class TForm1;
class TForm2;

struct ApplicationSetup {
    std::string service;  // kOwnService or one service's address
    RefreshFiles files;
    MessageBoxes& boxes;
    std::function<bool(const QUrl&)> openUrl;
    std::function<void()> exitProcess;
    // Tests set their own; the defaults are the system's.
    std::function<std::chrono::milliseconds()> bootClock = BootClockNow;
    std::function<bool()> trayAvailable = {};
    std::chrono::milliseconds trayRetry{2'000};
};

// The program's start-up: the refresh cycle first, then the main window (which
// hides itself and runs the first refresh while it is made), then the settings
// dialog. Both windows live as long as this object.
class Application {
public:
    explicit Application(ApplicationSetup setup);
    ~Application();

    const RefreshResult& State() const { return refresh_.Last(); }
    TForm2& Form2() { return *form2_; }
    TForm1& Form1() { return *form1_; }
    // The windows a message box may belong above: the settings dialog, then the main
    // window.
    std::vector<QWidget*> Windows() const;

private:
    ApplicationSetup setup_;
    RefreshCycle refresh_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm1> form1_;
};

}  // namespace velmaro
