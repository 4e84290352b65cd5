#pragma once

#include <functional>

#include <QWidget>

namespace velmaro {

// Stands in for the tray icon while no notification area is there: says so, and
// reaches the forecast, the settings and "Выход" with a button each.
class NoTrayNotice : public QWidget {
public:
    struct Actions {
        std::function<void()> showForecast;
        std::function<void()> showSettings;
        std::function<void()> exitProgram;
    };

    explicit NoTrayNotice(Actions actions, QWidget* parent = nullptr);
};

}  // namespace velmaro
